#!/usr/bin/env python3
"""The balance lab: bot careers of the real game in parallel processes, then plots and a
summary of how its difficulty and economy behave.

Each career is one headless `ballstream --bot STRATEGY` process with its own data directory
and seed; it appends one CSV row per run and one per timeline sample. The lab merges them into
OUT/runs.csv and OUT/timeline.csv, draws the figures (plots.py) and prints the summary table,
also kept in OUT/summary.txt. A small second experiment buys one revive in each run to measure
how long the field waits for its next line afterwards (OUT/revives.csv).

    scripts/balance                                  # 3 strategies x 50 seeds x 20 runs
    scripts/balance --seeds 10 --runs 5 --out /tmp/lab
    scripts/balance --tuning tools/balance/proposed.json --out build/balance-tuned \\
                    --baseline build/balance          # the proposals against the shipped game
    scripts/balance --plots-only --out build/balance  # redraw from the CSV files
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import stats  # noqa: E402  (next to this file)

STRATEGIES = ("sweep", "greedy", "planner")
POLICIES = ("cheapest", "balanced", "count-first", "none")


def parse_args(argv):
    p = argparse.ArgumentParser(
        description="Runs bot careers of the game in parallel and plots its balance.")
    p.add_argument("--game", default="build/release/ballstream", help="the ballstream binary")
    p.add_argument("--strategies", default=",".join(STRATEGIES),
                   help="comma-separated: sweep, greedy, planner (default all three)")
    p.add_argument("--seeds", type=int, default=50, help="careers per strategy (default 50)")
    p.add_argument("--first-seed", type=int, default=1, help="seed of the first career")
    p.add_argument("--runs", type=int, default=20, help="runs per career (default 20)")
    p.add_argument("--hours", type=float, default=0.0,
                   help="also end each career after this many game hours (default: no limit)")
    p.add_argument("--policy", default="balanced", choices=POLICIES,
                   help="how the bots spend their stars (default balanced)")
    p.add_argument("--revive-seeds", type=int, default=20,
                   help="careers of the revive probe: one run, one revive (0: none)")
    p.add_argument("--jobs", type=int, default=os.cpu_count() or 2,
                   help="processes at once (default: every core)")
    p.add_argument("--sample", type=float, default=2.0,
                   help="seconds of play between timeline samples (default 2)")
    p.add_argument("--tuning", help="a tuning file passed to every game (--tuning)")
    p.add_argument("--out", default="build/balance", help="where the CSV, plots and summary go")
    p.add_argument("--baseline", help="the OUT of an earlier lab run, drawn for comparison")
    p.add_argument("--plots-only", action="store_true",
                   help="redraw the plots and the summary from OUT's CSV files")
    args = p.parse_args(argv)
    args.strategies = [s for s in args.strategies.split(",") if s]
    for s in args.strategies:
        if s not in STRATEGIES:
            p.error("unknown strategy %r (sweep, greedy or planner)" % s)
    if args.seeds < 1 or args.runs < 1 or args.jobs < 1 or args.revive_seeds < 0:
        p.error("--seeds, --runs and --jobs must be at least 1, --revive-seeds at least 0")
    if not 0.05 <= args.sample <= 60:
        p.error("--sample must lie between 0.05 and 60 seconds")
    if not 0 <= args.hours <= 10000:
        p.error("--hours must lie between 0 and 10000")
    if args.tuning and not os.path.isfile(args.tuning):
        p.error("no tuning file %s" % args.tuning)
    return args


class Career:
    """One bot career: a process and the CSV files it appends to."""

    def __init__(self, name, strategy, seed, runs, revives, parts):
        self.name, self.strategy, self.seed = name, strategy, seed
        self.runs, self.revives = runs, revives
        self.csv = os.path.join(parts, name + ".runs.csv")
        self.timeline = os.path.join(parts, name + ".timeline.csv")
        self.log = os.path.join(parts, name + ".log")
        self.proc = None
        self.code = None

    def command(self, args, data_dir):
        # A generous guard: no run of the shipped game comes near half an hour.
        seconds = 1800 * self.runs + 60
        if args.hours > 0:
            seconds = min(seconds, args.hours * 3600 + 1800)
        cmd = [args.game, "--headless", "--seed", str(self.seed), "--seconds", str(seconds),
               "--data-dir", data_dir, "--bot", self.strategy, "--bot-runs", str(self.runs),
               "--bot-policy", args.policy, "--bot-revives", str(self.revives),
               "--bot-csv", self.csv, "--bot-timeline", self.timeline,
               "--bot-sample", str(args.sample)]
        if args.tuning:
            cmd += ["--tuning", args.tuning]
        if args.hours > 0:
            cmd += ["--bot-hours", str(args.hours)]
        return cmd

    def runs_done(self):
        try:
            with open(self.csv, "rb") as f:
                return max(0, sum(1 for _ in f) - 1)
        except OSError:
            return 0


def plan(args, parts):
    careers = []
    for strategy in args.strategies:
        for seed in range(args.first_seed, args.first_seed + args.seeds):
            careers.append(Career("%s-%d" % (strategy, seed), strategy, seed, args.runs, 0, parts))
    probe = "greedy" if "greedy" in args.strategies else args.strategies[0]
    for seed in range(args.first_seed, args.first_seed + args.revive_seeds):
        careers.append(Career("revive-%s-%d" % (probe, seed), probe, seed, 1, 1, parts))
    return careers


def progress_line(done, total, finished, careers, started_at):
    width = 30
    filled = int(width * done / total) if total else width
    elapsed = time.time() - started_at
    eta = "--:--"
    if done:
        rest = elapsed * (total - done) / done
        eta = "%d:%02d" % (rest // 60, rest % 60)
    return "\r[%s%s] %d/%d runs, %d/%d careers, %d:%02d elapsed, eta %s " % (
        "#" * filled, "." * (width - filled), done, total, finished, careers,
        elapsed // 60, elapsed % 60, eta)


def stop_all(careers):
    # Their results are not wanted any more: stop them at once.
    for c in careers:
        if c.proc is not None and c.proc.poll() is None:
            c.proc.kill()
            c.proc.wait()


def run_all(args, careers, work):
    # A SIGTERM (a CI timeout, a kill) ends the lab as Ctrl-C does; however it ends, no game
    # it started is left running.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    try:
        return _run_all(args, careers, work)
    except KeyboardInterrupt:
        sys.stderr.write("\nbalance: interrupted; the careers under way were stopped\n")
        raise SystemExit(130)
    finally:
        stop_all(careers)


def _run_all(args, careers, work):
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    waiting = list(careers)
    running = []
    total = sum(c.runs for c in careers)
    started_at = time.time()
    finished = 0
    shown = 0
    tty = sys.stderr.isatty()
    while waiting or running:
        while waiting and len(running) < args.jobs:
            c = waiting.pop(0)
            data = os.path.join(work, c.name)
            os.makedirs(data, exist_ok=True)
            with open(c.log, "wb") as log:
                c.proc = subprocess.Popen(c.command(args, data), stdout=log,
                                          stderr=subprocess.STDOUT, env=env)
            running.append(c)
        time.sleep(0.25)
        for c in list(running):
            if c.proc.poll() is not None:
                c.code = c.proc.returncode
                running.remove(c)
                finished += 1
        done = sum(min(c.runs, c.runs_done()) for c in careers)
        line = progress_line(done, total, finished, len(careers), started_at)
        if tty:
            sys.stderr.write(line)
        elif done * 10 // max(1, total) > shown * 10 // max(1, total) or not (waiting or running):
            sys.stderr.write(line.strip() + "\n")  # a log gets a line per tenth
        shown = done
        sys.stderr.flush()
    if tty:
        sys.stderr.write("\n")
    return time.time() - started_at


def merge(paths, out):
    """Concatenates CSV files that share a header into `out`; returns the rows written."""
    rows = 0
    with open(out, "w", newline="") as dst:
        header = None
        for path in paths:
            if not os.path.exists(path):
                continue
            with open(path, newline="") as src:
                lines = src.read().splitlines()
            if not lines:
                continue
            if header is None:
                header = lines[0]
                dst.write(header + "\n")
            elif lines[0] != header:
                raise SystemExit("balance: %s has another header than the others" % path)
            for line in lines[1:]:
                dst.write(line + "\n")
                rows += 1
    return rows


def main(argv):
    args = parse_args(argv)
    os.makedirs(args.out, exist_ok=True)
    runs_csv = os.path.join(args.out, "runs.csv")
    timeline_csv = os.path.join(args.out, "timeline.csv")
    revives_csv = os.path.join(args.out, "revives.csv")
    wall = None
    if not args.plots_only:
        if not os.access(args.game, os.X_OK):
            raise SystemExit("balance: no game at %s (scripts/balance builds it)" % args.game)
        parts = os.path.join(args.out, "parts")
        shutil.rmtree(parts, ignore_errors=True)
        os.makedirs(parts)
        careers = plan(args, parts)
        print("balance: %d careers (%s x %d seeds x %d runs, policy %s%s) and a revive probe "
              "of %d, on %d processes" % (
                  len(careers) - args.revive_seeds, "/".join(args.strategies), args.seeds,
                  args.runs, args.policy, ", tuning " + args.tuning if args.tuning else "",
                  args.revive_seeds, args.jobs))
        with tempfile.TemporaryDirectory(prefix="ballstream-lab-") as work:
            wall = run_all(args, careers, work)
        # A career that ran fewer runs than asked (its time guard ended it) failed too.
        failed = [c for c in careers
                  if c.code != 0 or (args.hours == 0 and c.runs_done() < c.runs)]
        for c in failed:
            sys.stderr.write("balance: %s ended with code %s after %d of %d runs (see %s)\n" % (
                c.name, c.code, c.runs_done(), c.runs, c.log))
        main_careers = [c for c in careers if c.revives == 0]
        probe = [c for c in careers if c.revives > 0]
        merge([c.csv for c in main_careers], runs_csv)
        merge([c.timeline for c in main_careers], timeline_csv)
        merge([c.csv for c in probe], revives_csv)
        with open(os.path.join(args.out, "lab.txt"), "w") as f:
            f.write("command: %s\nwall seconds: %.0f\njobs: %d\nfailed careers: %d\n" % (
                " ".join(sys.argv), wall, args.jobs, len(failed)))
    lab = stats.Lab.load(args.out)
    if not lab.runs:
        raise SystemExit("balance: no runs in %s" % runs_csv)
    baseline = stats.Lab.load(args.baseline).restricted_to(lab) if args.baseline else None
    import plots  # noqa: E402  (matplotlib is only needed from here on)
    written = plots.draw_all(lab, baseline, args.out)
    table = stats.summary(lab, baseline)
    if wall is not None:
        table += "\nwall time %d:%02d on %d processes\n" % (wall // 60, wall % 60, args.jobs)
    with open(os.path.join(args.out, "summary.txt"), "w") as f:
        f.write(table)
    print(table)
    print("balance: %s, %s and %d plots in %s" % (
        os.path.basename(runs_csv), os.path.basename(timeline_csv), len(written), args.out))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
