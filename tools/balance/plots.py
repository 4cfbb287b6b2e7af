"""The lab's plots (matplotlib, written as small PNG files)."""

import os

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib.ticker import MaxNLocator  # noqa: E402

import stats  # noqa: E402

COLORS = {"sweep": "#8a8f9e", "greedy": "#3d5afe", "planner": "#ff8a3d"}
DPI = 72


def _color(strategy):
    return COLORS.get(strategy, "#444444")


def _band(ax, xs, groups, strategy, label, dashed=False):
    """Median line with the interquartile range shaded."""
    q = [stats.quantiles(groups[x]) for x in xs]
    lo, mid, hi = [v[0] for v in q], [v[1] for v in q], [v[2] for v in q]
    style = "--" if dashed else "-"
    ax.plot(xs, mid, style, color=_color(strategy), label=label, lw=2 if not dashed else 1.2)
    if not dashed:
        ax.fill_between(xs, lo, hi, color=_color(strategy), alpha=0.18, lw=0)


def _runs_axis(ax):
    ax.set_xlabel("run in the career")
    ax.xaxis.set_major_locator(MaxNLocator(integer=True))


def _finish(fig, path):
    fig.tight_layout()
    fig.savefig(path, dpi=DPI)
    plt.close(fig)
    # A palette of 64 colours is plenty for line plots and keeps the files a third the size.
    try:
        from PIL import Image

        with Image.open(path) as im:
            small = im.convert("RGB").quantize(colors=64)
        small.save(path, optimize=True)
    except ImportError:
        pass
    return path


def _by_level(lab, strategy, field):
    groups = {}
    for r in lab.of(strategy):
        groups.setdefault(stats.level_sum(r), []).append(r[field])
    return {k: v for k, v in sorted(groups.items()) if len(v) >= 3}


def _per_run_and_level(lab, baseline, field, title, ylabel, path, log=False):
    fig, (a, b) = plt.subplots(1, 2, figsize=(10, 4))
    for s in lab.strategies():
        groups = lab.by_run(s, field)
        _band(a, list(groups), groups, s, s)
        if baseline is not None and baseline.of(s):
            bg = baseline.by_run(s, field)
            _band(a, list(bg), bg, s, s + " (baseline)", dashed=True)
        lv = _by_level(lab, s, field)
        _band(b, list(lv), lv, s, s)
    _runs_axis(a)
    b.set_xlabel("levels at the run's start (count + firepower + speed)")
    for ax in (a, b):
        ax.set_ylabel(ylabel)
        ax.grid(alpha=0.3)
        if log:
            ax.set_yscale("log")
    a.set_title(title + " by run (median, quartiles shaded)")
    b.set_title(title + " by level")
    a.legend(fontsize=8)
    return _finish(fig, path)


def survival(lab, baseline, out):
    return _per_run_and_level(lab, baseline, "survival_s", "Survival", "game seconds",
                              os.path.join(out, "survival.png"))


def score(lab, baseline, out):
    return _per_run_and_level(lab, baseline, "score", "Score", "score (log)",
                              os.path.join(out, "score.png"), log=True)


def stars(lab, baseline, out):
    fig, (a, b) = plt.subplots(1, 2, figsize=(10, 4))
    for s in lab.strategies():
        per_min = {}
        for r in lab.of(s):
            per_min.setdefault(r["run"], []).append(stats.stars_per_minute(r))
        _band(a, list(per_min), per_min, s, s)
        earned = lab.by_run(s, "stars_earned")
        _band(b, list(earned), earned, s, s)
        if baseline is not None and baseline.of(s):
            bm = {}
            for r in baseline.of(s):
                bm.setdefault(r["run"], []).append(stats.stars_per_minute(r))
            _band(a, list(bm), bm, s, s + " (baseline)", dashed=True)
            be = baseline.by_run(s, "stars_earned")
            _band(b, list(be), be, s, s + " (baseline)", dashed=True)
    a.set_title("Stars per minute of play")
    b.set_title("Stars per run")
    for ax in (a, b):
        _runs_axis(ax)
        ax.grid(alpha=0.3)
    a.set_ylabel("stars / minute")
    b.set_ylabel("stars")
    a.legend(fontsize=8)
    return _finish(fig, os.path.join(out, "stars.png"))


def grind(lab, baseline, out):
    """The cost of the next upgrade against what a run pays."""
    fig, (a, b) = plt.subplots(1, 2, figsize=(10, 4))
    for s in lab.strategies():
        cost = lab.by_run(s, "next_cost")
        earned = lab.by_run(s, "stars_earned")
        xs = list(cost)
        a.plot(xs, [stats.mean(cost[x]) for x in xs], "-", color=_color(s), lw=2,
               label=s + ": next upgrade")
        a.plot(xs, [stats.mean(earned[x]) for x in xs], ":", color=_color(s), lw=2,
               label=s + ": stars per run")
        b.plot(xs, [stats.mean(cost[x]) / max(1e-9, stats.mean(earned[x])) for x in xs], "-",
               color=_color(s), lw=2, label=s)
        if baseline is not None and baseline.of(s):
            bc, be = baseline.by_run(s, "next_cost"), baseline.by_run(s, "stars_earned")
            bx = list(bc)
            b.plot(bx, [stats.mean(bc[x]) / max(1e-9, stats.mean(be[x])) for x in bx], "--",
                   color=_color(s), lw=1.2, label=s + " (baseline)")
    a.set_title("The grind: next upgrade's cost and a run's pay")
    a.set_ylabel("stars")
    b.set_title("Runs of play per upgrade")
    b.set_ylabel("runs")
    for ax in (a, b):
        _runs_axis(ax)
        ax.grid(alpha=0.3)
        ax.legend(fontsize=7)
    return _finish(fig, os.path.join(out, "grind.png"))


def pressure(lab, baseline, out):
    """A new line's value against the damage the player deals while one line arrives, over
    the first run; and over the career, what the lines brought in against the damage dealt."""
    fig, (a, b) = plt.subplots(1, 2, figsize=(10, 4))
    for s in lab.strategies():
        ts, values, dealts, _ = stats.pressure_curve(lab, s, {1})
        if ts:
            a.plot(ts, dealts, "-", color=_color(s), lw=2, label=s + ": damage per line")
            a.plot(ts, values, "--", color=_color(s), lw=1.2, label=s + ": line value")
        ratio = stats.pressure_by_run(lab, s)
        _band(b, list(ratio), ratio, s, s)
        if baseline is not None and baseline.of(s):
            br = stats.pressure_by_run(baseline, s)
            _band(b, list(br), br, s, s + " (baseline)", dashed=True)
    a.set_title("Line value against the damage dealt meanwhile, run 1")
    a.set_xlabel("seconds into the run (runs still alive)")
    a.set_ylabel("block value (log)")
    a.set_yscale("log")
    a.legend(fontsize=7)
    b.axhline(1.0, color="#444444", lw=1, ls=":")
    b.set_title("Value the lines brought in / damage dealt, by run")
    b.set_ylabel("ratio (above 1: the lines outgrow the player)")
    _runs_axis(b)
    b.legend(fontsize=7)
    for ax in (a, b):
        ax.grid(alpha=0.3)
    return _finish(fig, os.path.join(out, "pressure.png"))


def lengths(lab, baseline, out):
    fig, ax = plt.subplots(figsize=(7, 4))
    top = max(r["survival_s"] for r in lab.runs)
    bins = [i * 10 for i in range(int(top // 10) + 2)]
    for s in lab.strategies():
        ax.hist([r["survival_s"] for r in lab.of(s)], bins=bins, histtype="step", lw=2,
                color=_color(s), label=s)
        if baseline is not None and baseline.of(s):
            ax.hist([r["survival_s"] for r in baseline.of(s)], bins=bins, histtype="step",
                    lw=1, ls="--", color=_color(s), label=s + " (baseline)")
    ax.set_title("Run lengths (all runs of all careers)")
    ax.set_xlabel("game seconds")
    ax.set_ylabel("runs")
    ax.grid(alpha=0.3)
    ax.legend(fontsize=8)
    return _finish(fig, os.path.join(out, "lengths.png"))


def draw_all(lab, baseline, out):
    return [f(lab, baseline, out) for f in (survival, score, stars, grind, pressure, lengths)]
