#!/usr/bin/env python3
"""The difficulty report: plays every level with each skill preset of the built-in player over N
seeds, one headless game per (preset, level, seed) in parallel processes, and writes

  difficulty.csv   one row per level and preset: runs, passes, success rate, median level time,
                   deaths by cause (money, fall, pit, timeout), stairs reached, x2.0 share
  difficulty.md    the same as a table, with the aims checked at the top
  difficulty.png   the chart (needs matplotlib: scripts/difficulty_report.sh installs it)
  runs.csv         every run: preset, level, seed, outcome, cause, seconds, stair, money

Each run starts a fresh data folder at the level (--level N) and stops at the first pass or death.
Level time is measured from the start of play to the level-passed screen, in frames of the
built-in 60 fps clock (what a player would see on a watch, slow motion included).

  full (authoring):  scripts/difficulty_report.sh               (20 seeds, every preset, chart)
  quick (CI):        python3 tools/difficulty_report.py --quick (expert, one seed; exit 1 if a
                                                                 level is not passed)
"""
import argparse
import concurrent.futures
import csv
import json
import os
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
PRESETS = ["expert", "casual", "novice"]
CAUSES = ["money", "fall", "pit", "timeout"]
TOP_STAIR = 8            # index of the x2.0 stair
FRAMES_PER_SECOND = 60
FRAME_CAP = 14400        # four minutes of play: a run that takes longer counts as a timeout
TRACE_CAUSE = {"money": "money", "EndingTrigger": "fall", "pit": "pit"}


def level_count(assets):
    with open(os.path.join(assets, "LevelInfo.json")) as f:
        return int(json.load(f)["LevelCount"])


def autoplay_flag(preset):
    return "--autoplay" if preset == "expert" else f"--autoplay={preset}"


def play(binary, assets, preset, level, seed, workdir):
    """One run: {"outcome": "pass"|"death", "cause", "seconds", "stair", "money"}."""
    data = tempfile.mkdtemp(prefix=f"{preset}_{level:03d}_{seed}_", dir=workdir)
    trace = os.path.join(data, "trace.jsonl")
    cmd = [binary, "--headless", autoplay_flag(preset), "--level", str(level), "--levels", "1", "--deaths", "1",
           "--seed", str(seed), "--frames", str(FRAME_CAP), "--assets", assets, "--data-dir", data, "--trace", trace]
    proc = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                          env=dict(os.environ, SDL_AUDIODRIVER="dummy"))
    run = {"preset": preset, "level": level, "seed": seed, "outcome": "death", "cause": "timeout",
           "seconds": "", "stair": -1, "money": 0}
    if proc.returncode != 0:
        raise RuntimeError(f"{' '.join(cmd)} exited with {proc.returncode}: {proc.stderr.strip()[-400:]}")
    start = None
    with open(trace) as f:
        for line in f:
            e = json.loads(line)
            ev = e.get("ev")
            if ev == "state" and e.get("state") == "Playing" and start is None:
                start = e["frame"]
            elif ev == "death":
                run["cause"] = TRACE_CAUSE.get(e.get("cause"), e.get("cause"))
                break
            elif ev == "stair":
                run["stair"] = max(run["stair"], int(e["index"]))
            elif ev == "payout":
                run["money"] += float(e.get("amount", 0))
            elif ev == "state" and e.get("state") == "LevelPassed":
                run["outcome"], run["cause"] = "pass", ""
                run["seconds"] = round((e["frame"] - (start or 0)) / FRAMES_PER_SECOND, 2)
                break
    run["money"] = round(run["money"])
    return run


def summarize(runs, levels, presets):
    """{(level, preset): row}"""
    table = {}
    for level in levels:
        for preset in presets:
            mine = [r for r in runs if r["level"] == level and r["preset"] == preset]
            passed = [r for r in mine if r["outcome"] == "pass"]
            row = {"level": level, "preset": preset, "runs": len(mine), "passed": len(passed),
                   "success": round(len(passed) / len(mine), 3) if mine else 0.0,
                   "median_seconds": round(statistics.median(r["seconds"] for r in passed), 1) if passed else "",
                   "median_stair": statistics.median_low(r["stair"] for r in passed) if passed else "",
                   "top_stair_share": round(sum(r["stair"] >= TOP_STAIR for r in passed) / len(mine), 3) if mine else 0.0}
            for cause in CAUSES:
                row[f"deaths_{cause}"] = sum(r["outcome"] == "death" and r["cause"] == cause for r in mine)
            table[(level, preset)] = row
    return table


def check_aims(table, levels, presets):
    """[(aim, met, figure)] for the aims the report is tuned against."""
    aims = []

    def rates(preset):
        return [table[(lv, preset)]["success"] for lv in levels]

    if "expert" in presets:
        failed = [lv for lv in levels if table[(lv, "expert")]["success"] < 1.0]
        aims.append(("expert passes every level on every seed", not failed,
                     "all passed" if not failed else f"not always passed: levels {', '.join(map(str, failed))}"))
        tops = [lv for lv in levels if table[(lv, "expert")]["top_stair_share"] > 0]
        quarter = len(tops) >= len(levels) / 4
        aims.append(("expert reaches x2.0 on at least a quarter of the levels", quarter,
                     f"{len(tops)} of {len(levels)} levels"))
    if "casual" in presets:
        casual = rates("casual")
        first = [table[(lv, "casual")]["success"] for lv in levels if lv <= 5]
        aims.append(("casual passes levels 1-5 at least 90% of the time", bool(first) and min(first) >= 0.9,
                     "lowest " + (f"{min(first):.0%}" if first else "n/a")))
        last = table[(levels[-1], "casual")]["success"]
        aims.append((f"casual success at level {levels[-1]} between 40% and 65%", 0.40 <= last <= 0.65, f"{last:.0%}"))
        pairs = [(a, b) for a, b in zip(levels, levels[1:]) if table[(a, "casual")]["success"] < 0.4
                 and table[(b, "casual")]["success"] < 0.4]
        aims.append(("casual never below 40% on two levels in a row", not pairs,
                     "none" if not pairs else ", ".join(f"{a}-{b}" for a, b in pairs)))
        drops = sum(b < a for a, b in zip(casual, casual[1:]))
        rises = sum(b > a for a, b in zip(casual, casual[1:]))
        aims.append(("casual success falls, with breathers", casual[0] > casual[-1] and rises > 0,
                     f"from {casual[0]:.0%} to {casual[-1]:.0%}; {drops} steps down, {rises} up"))
        tops = [lv for lv in levels if table[(lv, "casual")]["top_stair_share"] > 0]
        aims.append(("casual reaches x2.0 on some levels", bool(tops), f"{len(tops)} levels"))
    if "casual" in presets and "novice" in presets:
        worse = [lv for lv in levels if table[(lv, "novice")]["success"] < table[(lv, "casual")]["success"]]
        not_worse = [lv for lv in levels if lv not in worse]
        aims.append(("novice worse than casual on every level", not not_worse,
                     f"worse on {len(worse)} of {len(levels)}" + (f" (not on {', '.join(map(str, not_worse))})" if not_worse else "")))
    times = [table[(lv, p)]["median_seconds"] for lv in levels for p in presets if table[(lv, p)]["median_seconds"] != ""]
    if times:
        aims.append(("median level time between 20 s and 60 s", min(times) >= 20 and max(times) <= 60,
                     f"{min(times):.1f} s to {max(times):.1f} s"))
    return aims


def write_csv(path, rows, fields):
    with open(path, "w", newline="") as f:
        w = csv.DictWriter(f, fieldnames=fields)
        w.writeheader()
        for r in rows:
            w.writerow({k: r[k] for k in fields})


def write_markdown(path, table, levels, presets, aims, seeds, titles):
    lines = ["# Difficulty report", "",
             f"Every level played by the built-in player with the presets {', '.join(presets)}, {seeds} seeds each "
             "(one headless game per run, from a fresh save at that level, until the first pass or death). "
             "Time: median seconds from the start of play to the level-passed screen over the runs passed. "
             "Deaths: money / fall / pit / timeout. Stair: median stair reached (0 = x1.0, 8 = x2.0) over the "
             "runs passed; x2.0: share of runs that reached the top stair.", "", "## Aims", "",
             "| aim | met | measured |", "|---|---|---|"]
    lines += [f"| {aim} | {'yes' if met else 'NO'} | {figure} |" for aim, met, figure in aims]
    lines += ["", "## Levels", ""]
    head = "| level | title |" + "".join(f" {p} success | {p} time | {p} deaths | {p} stair | {p} x2.0 |" for p in presets)
    lines += [head, "|---|---|" + "---|" * (5 * len(presets))]
    for lv in levels:
        cells = [f"| {lv} | {titles.get(lv, '')} |"]
        for p in presets:
            r = table[(lv, p)]
            deaths = "/".join(str(r[f"deaths_{c}"]) for c in CAUSES)
            time_cell = f"{r['median_seconds']}" if r["median_seconds"] != "" else "-"
            stair = f"{r['median_stair']}" if r["median_stair"] != "" else "-"
            cells.append(f" {r['success']:.0%} | {time_cell} | {deaths} | {stair} | {r['top_stair_share']:.0%} |")
        lines.append("".join(cells))
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def write_chart(path, table, levels, presets):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    colors = {"expert": "#1f77b4", "casual": "#ff7f0e", "novice": "#d62728"}
    fig, axes = plt.subplots(4, 1, figsize=(13, 15), sharex=True)
    ax = axes[0]
    for p in presets:
        ax.plot(levels, [100 * table[(lv, p)]["success"] for lv in levels], marker="o", ms=3, label=p, color=colors.get(p))
    ax.axhspan(40, 65, color="#ff7f0e", alpha=0.08)
    ax.axhline(40, color="grey", lw=0.6, ls="--")
    ax.set_ylabel("success %")
    ax.set_ylim(-2, 102)
    ax.legend(loc="lower left")
    ax.set_title("Success rate per level")
    ax = axes[1]
    for p in presets:
        ys = [table[(lv, p)]["median_seconds"] for lv in levels]
        ax.plot([lv for lv, y in zip(levels, ys) if y != ""], [y for y in ys if y != ""], marker="o", ms=3, label=p,
                color=colors.get(p))
    ax.axhspan(20, 60, color="green", alpha=0.06)
    ax.set_ylabel("median seconds")
    ax.set_title("Median level time (runs passed)")
    ax = axes[2]
    width = 0.8 / max(1, len(presets))
    cause_colors = {"money": "#e6b800", "fall": "#6a5acd", "pit": "#444444", "timeout": "#bbbbbb"}
    for i, p in enumerate(presets):
        xs = [lv - 0.4 + width * (i + 0.5) for lv in levels]
        bottom = [0] * len(levels)
        for cause in CAUSES:
            ys = [table[(lv, p)][f"deaths_{cause}"] for lv in levels]
            ax.bar(xs, ys, width, bottom=bottom, color=cause_colors[cause], edgecolor=colors.get(p), linewidth=0.4,
                   label=cause if i == 0 else None)
            bottom = [b + y for b, y in zip(bottom, ys)]
    ax.set_ylabel("deaths")
    ax.legend(loc="upper left", ncol=4)
    ax.set_title("Deaths by cause (bars per preset: " + ", ".join(presets) + ")")
    ax = axes[3]
    for p in presets:
        ys = [table[(lv, p)]["median_stair"] for lv in levels]
        ax.plot([lv for lv, y in zip(levels, ys) if y != ""], [y + 1 for y in ys if y != ""], marker="o", ms=3,
                label=f"{p} median stair", color=colors.get(p))
        ax.bar(levels, [9 * table[(lv, p)]["top_stair_share"] for lv in levels], 0.8, color=colors.get(p), alpha=0.15)
    ax.set_yticks(range(1, 10))
    ax.set_yticklabels(["x1.0", "x1.1", "x1.2", "x1.3", "x1.4", "x1.5", "x1.6", "x1.7", "x2.0"])
    ax.set_ylabel("stair reached")
    ax.set_xlabel("level")
    ax.set_title("Stair reached (line: median of the runs passed; shading: share of runs reaching x2.0)")
    ax.legend(loc="upper left")
    for a in axes:
        a.grid(alpha=0.25)
        a.set_xlim(levels[0] - 0.8, levels[-1] + 0.8)
    fig.tight_layout()
    fig.savefig(path, dpi=90)


def level_titles():
    try:
        import tomllib
        with open(os.path.join(ROOT, "tools", "levels.toml"), "rb") as f:
            return {i + 1: lv.get("title", "") for i, lv in enumerate(tomllib.load(f).get("level", []))}
    except Exception:  # titles are decoration; the report stands without them
        return {}


def parse_levels(text, count):
    out = []
    for part in text.split(","):
        a, _, b = part.partition("-")
        lo, hi = int(a), int(b or a)
        out += range(lo, hi + 1)
    bad = [lv for lv in out if not 1 <= lv <= count]
    if bad:
        raise SystemExit(f"difficulty_report: --levels: {bad[0]} is not a level (1 to {count})")
    return sorted(set(out))


def main():
    parser = argparse.ArgumentParser(description="Plays every level with the built-in player's presets and reports.")
    parser.add_argument("--quick", action="store_true", help="CI: expert only, one seed, no chart; exit 1 unless all pass")
    parser.add_argument("--seeds", type=int, default=20, help="seeds per level and preset (full mode; default 20)")
    parser.add_argument("--presets", default=",".join(PRESETS), help="comma-separated presets (default: all)")
    parser.add_argument("--levels", help="levels to play, e.g. 1-10,15 (default: all)")
    parser.add_argument("--jobs", type=int, default=max(2, (os.cpu_count() or 2) // 2), help="parallel games")
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "dev", "piggyback"))
    parser.add_argument("--assets", default=os.path.join(ROOT, "assets"))
    parser.add_argument("--out", help="output folder (default: tools/report, or a temporary one with --quick)")
    parser.add_argument("--no-chart", action="store_true", help="skip the PNG")
    args = parser.parse_args()

    presets = ["expert"] if args.quick else [p.strip() for p in args.presets.split(",") if p.strip()]
    seeds = list(range(1, (1 if args.quick else args.seeds) + 1))
    count = level_count(args.assets)
    levels = parse_levels(args.levels, count) if args.levels else list(range(1, count + 1))
    scratch = tempfile.TemporaryDirectory(prefix="pp_quick_report_") if args.quick and not args.out else None
    out = args.out or (scratch.name if scratch else os.path.join(ROOT, "tools", "report"))
    os.makedirs(out, exist_ok=True)
    if not os.access(args.binary, os.X_OK):
        raise SystemExit(f"difficulty_report: no game at {args.binary} (build it first, or pass --binary)")

    jobs = [(p, lv, s) for p in presets for lv in levels for s in seeds]
    runs = []
    with tempfile.TemporaryDirectory(prefix="pp_report_") as work, \
            concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = [pool.submit(play, args.binary, args.assets, p, lv, s, work) for p, lv, s in jobs]
        for i, fut in enumerate(concurrent.futures.as_completed(futures), 1):
            runs.append(fut.result())
            if i % 100 == 0 or i == len(futures):
                print(f"  {i}/{len(futures)} runs", file=sys.stderr, flush=True)
    runs.sort(key=lambda r: (presets.index(r["preset"]), r["level"], r["seed"]))

    table = summarize(runs, levels, presets)
    aims = check_aims(table, levels, presets)
    fields = ["level", "preset", "runs", "passed", "success", "median_seconds"] + [f"deaths_{c}" for c in CAUSES] + \
             ["median_stair", "top_stair_share"]
    write_csv(os.path.join(out, "difficulty.csv"), [table[(lv, p)] for lv in levels for p in presets], fields)
    write_csv(os.path.join(out, "runs.csv"), runs, ["preset", "level", "seed", "outcome", "cause", "seconds", "stair", "money"])
    write_markdown(os.path.join(out, "difficulty.md"), table, levels, presets, aims, len(seeds), level_titles())
    if not (args.quick or args.no_chart):
        write_chart(os.path.join(out, "difficulty.png"), table, levels, presets)
    for aim, met, figure in aims:
        print(f"  {'ok ' if met else 'NO '} {aim}: {figure}")
    print(f"difficulty_report: {len(runs)} runs" + ("" if scratch else f", report in {out}"))
    if args.quick:
        failed = [r for r in runs if r["outcome"] != "pass"]
        for r in failed:
            print(f"  level {r['level']} not passed by the expert (seed {r['seed']}): {r['cause']}", file=sys.stderr)
        return 1 if failed else 0
    return 0


if __name__ == "__main__":
    sys.exit(main())
