#!/usr/bin/env python3
"""Reads Google Benchmark JSON files and sets each benchmark beside its baseline from the same run.

A benchmark named BM_Baseline/ARG is the baseline of every BM_Other/ARG in the same file; the
scanner's baseline is BM_MemchrPass, a memchr pass for "<" over the same block, the pixel
receiver's BM_CopyRows, a memcpy of the same rows. A file uses the first --baseline it holds.
Medians are used when the run has repetitions. Prints one table per file; the goal column says
whether a benchmark stays within GOAL times its baseline (the scanner's goal is the layer walk
within 2x).
Usage: compare.py [--baseline NAME]... [--goal X] FILE.json...
"""
import argparse
import json
import sys


def times(data):
    """name/arg -> (real time in the file's unit, unit, label), medians preferred."""
    found, medians = {}, {}
    for b in data.get("benchmarks", []):
        name = b.get("run_name", b["name"])
        entry = (b["real_time"], b.get("time_unit", "ns"), b.get("label", ""))
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                medians[name] = entry
        else:
            found.setdefault(name, entry)
    found.update(medians)
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--baseline", action="append")
    parser.add_argument("--goal", type=float, default=2.0)
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    baselines = args.baseline or ["BM_MemchrPass"]
    for path in args.files:
        with open(path) as f:
            results = times(json.load(f))
        held = {name.partition("/")[0] for name in results}
        baseline = next((b for b in baselines if b in held), baselines[0])
        print(f"{path}: each benchmark beside {baseline} over the same input")
        print(f"  {'benchmark':<28} {'page':<14} {'time':>12} {'baseline':>12} {'ratio':>7}  goal")
        for name, (t, unit, label) in sorted(results.items()):
            bench, _, arg = name.partition("/")
            if bench == baseline:
                continue
            base = results.get(f"{baseline}/{arg}" if arg else baseline)
            if base is None:
                continue
            ratio = t / base[0]
            goal = "within" if ratio <= args.goal else f"over {args.goal:g}x"
            print(f"  {bench:<28} {label:<14} {t:>9.1f} {unit:<2} {base[0]:>9.1f} {unit:<2} "
                  f"{ratio:>6.2f}x  {goal}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
