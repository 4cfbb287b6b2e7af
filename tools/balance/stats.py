"""The lab's figures from the bot's CSV files: loading, the per-run and timeline aggregates
the plots draw, and the summary table."""

import csv
import math
import os

INT_FIELDS = (
    "seed", "run", "count_level", "fire_level", "speed_level", "balls_start", "stars_before",
    "score", "wave", "line", "lines", "stars_earned", "star_pickups", "ball_pickups", "bosses",
    "buff_ice", "buff_speed", "buff_fire", "revives", "balls_end", "stars_after_run",
    "bought_count", "bought_fire", "bought_speed", "spent", "stars_left", "next_cost",
    "record_score", "consistent")
FLOAT_FIELDS = ("survival_s", "revive_gap_s", "revive_wait_s", "career_s")
TIMELINE_INT = ("seed", "run", "wave", "line", "lines", "line_value", "incoming", "field",
                "score", "balls", "firepower")
TIMELINE_FLOAT = ("t", "margin")


def _typed(row, ints, floats):
    out = dict(row)
    for k in ints:
        if k in out:
            out[k] = int(out[k]) if out[k] != "" else None
    for k in floats:
        if k in out:
            out[k] = float(out[k]) if out[k] != "" else None
    return out


def _read(path, ints, floats):
    if not path or not os.path.exists(path):
        return []
    with open(path, newline="") as f:
        return [_typed(r, ints, floats) for r in csv.DictReader(f)]


def quantiles(values, qs=(0.25, 0.5, 0.75)):
    v = sorted(x for x in values if x is not None)
    if not v:
        return [float("nan")] * len(qs)
    out = []
    for q in qs:
        pos = q * (len(v) - 1)
        lo, hi = int(math.floor(pos)), int(math.ceil(pos))
        out.append(v[lo] + (v[hi] - v[lo]) * (pos - lo))
    return out


def mean(values):
    v = [x for x in values if x is not None]
    return sum(v) / len(v) if v else float("nan")


class Lab:
    """The rows of one lab run."""

    def __init__(self, runs, timeline, revives, folder):
        self.runs, self.timeline, self.revives, self.folder = runs, timeline, revives, folder

    @staticmethod
    def load(folder):
        return Lab(_read(os.path.join(folder, "runs.csv"), INT_FIELDS, FLOAT_FIELDS),
                   _read(os.path.join(folder, "timeline.csv"), TIMELINE_INT, TIMELINE_FLOAT),
                   _read(os.path.join(folder, "revives.csv"), INT_FIELDS, FLOAT_FIELDS), folder)

    def restricted_to(self, other):
        """This lab's rows of the strategies and seeds that `other` has, for a comparison on
        the same games."""
        keys = {(r["strategy"], r["seed"]) for r in other.runs}
        probe = {(r["strategy"], r["seed"]) for r in other.revives}
        return Lab([r for r in self.runs if (r["strategy"], r["seed"]) in keys],
                   [s for s in self.timeline if (s["strategy"], s["seed"]) in keys],
                   [r for r in self.revives if (r["strategy"], r["seed"]) in probe], self.folder)

    def strategies(self):
        order = ("sweep", "greedy", "planner")
        present = {r["strategy"] for r in self.runs}
        return [s for s in order if s in present] + sorted(present - set(order))

    def of(self, strategy):
        return [r for r in self.runs if r["strategy"] == strategy]

    def by_run(self, strategy, field):
        """run index -> the field's values over the careers."""
        out = {}
        for r in self.of(strategy):
            out.setdefault(r["run"], []).append(r[field])
        return dict(sorted(out.items()))

    def samples(self, strategy, runs):
        """seed/run -> the timeline rows of those runs, in time order."""
        out = {}
        for s in self.timeline:
            if s["strategy"] == strategy and s["run"] in runs:
                out.setdefault((s["seed"], s["run"]), []).append(s)
        for rows in out.values():
            rows.sort(key=lambda s: s["t"])
        return out


def level_sum(r):
    return r["count_level"] + r["fire_level"] + r["speed_level"]


def stars_per_minute(r):
    return 60.0 * r["stars_earned"] / r["survival_s"] if r["survival_s"] > 0 else None


def rates(rows, window):
    """Per sample: the value of the newest line, and the damage the player deals (score per
    second, every hit's damage) times the seconds one line takes to arrive, both over the
    last `window` seconds; also the value cleared (taken off the field) per line."""
    out = []
    for i, s in enumerate(rows):
        j = i
        while j > 0 and s["t"] - rows[j - 1]["t"] <= window + 1e-6:
            j -= 1
        if j == i:
            continue
        p = rows[j]
        dt = s["t"] - p["t"]
        lines = s["lines"] - p["lines"]
        if lines <= 0:
            continue
        per_line = dt / lines
        dealt = (s["score"] - p["score"]) / dt * per_line
        cleared = ((s["incoming"] - s["field"]) - (p["incoming"] - p["field"])) / lines
        out.append((s["t"], s["line_value"], dealt, cleared))
    return out


def pressure_curve(lab, strategy, runs, window=12.0, step=5.0):
    """Against the time into a run, means over the runs still alive (at least three): the
    value of a new line, the damage the player deals while one line arrives, and the value
    cleared per line."""
    buckets = {}
    for rows in lab.samples(strategy, runs).values():
        for t, value, dealt, cleared in rates(rows, window):
            b = round(t / step) * step
            buckets.setdefault(b, []).append((value, dealt, cleared))
    ts, values, dealts, cleareds = [], [], [], []
    for t in sorted(buckets):
        v = buckets[t]
        if len(v) < 3:
            continue
        ts.append(t)
        values.append(mean(x[0] for x in v))
        dealts.append(mean(x[1] for x in v))
        cleareds.append(mean(x[2] for x in v))
    return ts, values, dealts, cleareds


def pressure_by_run(lab, strategy):
    """run index -> over the careers, the value the run's lines brought in divided by the
    damage the player dealt in it (above 1: the lines outweigh the player's damage)."""
    last = {}
    for s in lab.timeline:
        if s["strategy"] == strategy:
            key = (s["seed"], s["run"])
            if key not in last or s["t"] > last[key]["t"]:
                last[key] = s
    out = {}
    for (seed, run), s in last.items():
        if s["score"] > 0:
            out.setdefault(run, []).append(s["incoming"] / s["score"])
    return dict(sorted(out.items()))


def overtake_time(ts, values, dealts):
    """The first time from which a new line holds more than the player deals while it
    arrives, for three samples in a row (None when that never happens)."""
    for i, t in enumerate(ts):
        window = range(i, min(len(ts), i + 3))
        if len(window) == 3 and all(values[k] > dealts[k] for k in window):
            return t
    return None


def _fmt(x, digits=0):
    if x is None or (isinstance(x, float) and math.isnan(x)):
        return "-"
    return ("%." + str(digits) + "f") % x


def summary(lab, baseline=None):
    lines = []
    head = ("strategy", "careers", "run 1 s", "last run s", "median s", "p90 s", "score med",
            "stars/run", "stars/min", "upgrades", "levels end", "next cost", "runs/upgrade",
            "bad rows")
    rows = []
    for s in lab.strategies():
        rs = lab.of(s)
        last = max(r["run"] for r in rs)
        first_runs = [r["survival_s"] for r in rs if r["run"] == 1]
        last_runs = [r for r in rs if r["run"] == last]
        surv = [r["survival_s"] for r in rs]
        bought = [r["bought_count"] + r["bought_fire"] + r["bought_speed"] for r in rs]
        careers = len({r["seed"] for r in rs})
        per_run = mean(r["stars_earned"] for r in rs)
        rows.append((s, str(careers), _fmt(quantiles(first_runs)[1]),
                     _fmt(quantiles(r["survival_s"] for r in last_runs)[1]),
                     _fmt(quantiles(surv)[1]), _fmt(quantiles(surv, (0.9,))[0]),
                     _fmt(quantiles(r["score"] for r in rs)[1]), _fmt(per_run, 1),
                     _fmt(mean(stars_per_minute(r) for r in rs), 1),
                     _fmt(sum(bought) / careers, 1),
                     _fmt(mean(level_sum(r) + r["bought_count"] + r["bought_fire"] +
                               r["bought_speed"] for r in last_runs), 1),
                     _fmt(mean(r["next_cost"] for r in last_runs)),
                     _fmt(mean(r["next_cost"] for r in last_runs) / per_run if per_run else None, 1),
                     str(sum(1 for r in rs if r["consistent"] != 1))))
    widths = [max(len(h), *(len(r[i]) for r in rows)) for i, h in enumerate(head)]
    fmt = "  ".join("%%-%ds" % w if i == 0 else "%%%ds" % w for i, w in enumerate(widths))
    lines.append("Runs by strategy (survival in game seconds; levels = count + fire + speed):")
    lines.append(fmt % head)
    for r in rows:
        lines.append(fmt % r)
    if lab.revives:
        gaps = [r["revive_gap_s"] for r in lab.revives if r["revive_gap_s"] is not None]
        waits = [r["revive_wait_s"] for r in lab.revives if r["revive_wait_s"] is not None]
        q = quantiles(gaps)
        lines.append("")
        lines.append("Revive probe (%s, %d runs with one revive): failure to the next new line "
                     "median %s s (quartiles %s-%s s); resume to the next line median %s s" % (
                         lab.revives[0]["strategy"], len(lab.revives), _fmt(q[1], 1),
                         _fmt(q[0], 1), _fmt(q[2], 1), _fmt(quantiles(waits)[1], 1)))
        # What the revive bought: the same seed's first run without one, from the careers.
        first = {(r["strategy"], r["seed"]): r["survival_s"] for r in lab.runs if r["run"] == 1}
        gains = [r["survival_s"] - first[(r["strategy"], r["seed"])] for r in lab.revives
                 if (r["strategy"], r["seed"]) in first]
        if gains:
            g = quantiles(gains)
            lines.append("  a revive lengthened the run by a median %s s (quartiles %s-%s s) "
                         "against the same seed's first run without one (%d seeds)" % (
                             _fmt(g[1]), _fmt(g[0]), _fmt(g[2]), len(gains)))
    lines.append("")
    lines.append("Line value against damage (the value a run's lines brought in over the damage "
                 "dealt in it; median):")
    for s in lab.strategies():
        ratio = pressure_by_run(lab, s)
        if not ratio:
            continue
        first, last = min(ratio), max(ratio)
        lines.append("  %-8s run %d: %s, run %d: %s" % (
            s, first, _fmt(quantiles(ratio[first])[1], 2), last,
            _fmt(quantiles(ratio[last])[1], 2)))
    if baseline is not None:
        lines.append("")
        lines.append("Against the baseline in %s on the same seeds (median survival, median "
                     "score, stars per run; all runs):" % baseline.folder)
        for s in lab.strategies():
            b = baseline.of(s)
            if not b:
                continue
            a = lab.of(s)
            lines.append("  %-8s survival %s -> %s s, score %s -> %s, stars/run %s -> %s" % (
                s, _fmt(quantiles(r["survival_s"] for r in b)[1]),
                _fmt(quantiles(r["survival_s"] for r in a)[1]),
                _fmt(quantiles(r["score"] for r in b)[1]),
                _fmt(quantiles(r["score"] for r in a)[1]),
                _fmt(mean(r["stars_earned"] for r in b), 1),
                _fmt(mean(r["stars_earned"] for r in a), 1)))
    return "\n".join(lines) + "\n"
