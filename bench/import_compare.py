#!/usr/bin/env python3
"""Times a whole import beside the decode floor of the same images, in one run, as processes.

For every page kind the pages folder holds (make_import_pages writes them), each round runs, one
after another, (a) the import as `lumora-import --no-prefs --no-score PAGE` runs it, (b) the floor
program over the page's images, (c) the scanner's layer walk over the page. Rounds interleave the
kinds, so a slow spell of the machine falls on every column alike. The table gives medians, the
ratio (a)/(b) of each round as median and range, and the peak resident memory of (a) and (b)
beside the budget the import should keep within: the floor's peak, plus the image files' bytes
(the media the movie keeps), the page's own block, one decoded image as RGBA, and 8 MiB.
The 64 MiB page (padded.html) adds the walk beside a memchr pass over the same block, timed inside
one layer_walk process. With valgrind present, instruction counts of (a) and (b) on the small page
follow: a figure that a noisy machine does not move.
With --before OTHER_BUILD, the import of that build (an earlier commit, say) runs in the same
rounds as (a0), so a change is measured side by side with what it changes: (a0) and (a) swap places
every other round, since the first of two imports of a page in a row can be the slower one, and
(a)/(a0) is given per round as median and range. That build's layer walk runs beside (c) too.
Usage: import_compare.py --build BUILD --pages PAGES [--rounds N] [--before BUILD] [--no-callgrind]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

KINDS = ["png-512", "png-alpha-512", "gif-512", "jpeg-512",
         "png-1024", "png-alpha-1024", "gif-1024", "jpeg-1024", "padded-64MiB"]


def page_and_images(pages, kind):
    if kind == "padded-64MiB":
        folder = os.path.join(pages, "png-512")
        page = os.path.join(folder, "padded.html")
    else:
        folder = os.path.join(pages, kind)
        page = os.path.join(folder, "page.html")
    images = sorted(os.path.join(folder, "images", name)
                    for name in os.listdir(os.path.join(folder, "images")))
    return page, images


def timed(command):
    """Wall seconds, the child's peak resident KiB and its standard output. The peak comes from
    GNU time, a small process: a child forked from this interpreter would count the
    interpreter's own pages in its peak until it execs."""
    with tempfile.NamedTemporaryFile("r") as report:
        start = time.perf_counter()
        process = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name] + command,
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        seconds = time.perf_counter() - start
        if process.returncode != 0:
            sys.exit(f"import_compare: {command[0]} {command[-1]} failed ({process.returncode})")
        return seconds, int(report.read().split()[-1]), process.stdout.decode()


def callgrind(command, folder):
    out_file = os.path.join(folder, "callgrind.out")
    subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out_file}"] + command,
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(out_file) as f:
        for line in f:
            if line.startswith("summary:") or line.startswith("totals:"):
                return int(line.split()[1])
    sys.exit("import_compare: no instruction total in the callgrind output")


def budget_mib(kind, page, images, floor_kib):
    side = 512 if "512" in kind else 1024
    decoded = side * (side * 3 // 4) * 4
    files = sum(os.path.getsize(image) for image in images)
    return (floor_kib * 1024 + files + os.path.getsize(page) + decoded + (8 << 20)) / (1 << 20)


def spread(values):
    return f"{min(values):.2f}–{max(values):.2f}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--pages", required=True)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--before")
    parser.add_argument("--no-callgrind", action="store_true")
    args = parser.parse_args()

    importer = os.path.join(args.build, "tools", "lumora-import")
    floor = os.path.join(args.build, "bench", "decode_floor")
    walker = os.path.join(args.build, "bench", "layer_walk")
    before = os.path.join(args.before, "tools", "lumora-import") if args.before else None
    walker0 = os.path.join(args.before, "bench", "layer_walk") if args.before else None
    results = {kind: {"a0": [], "a": [], "b": [], "c": [], "ra0": [], "ra": [], "rb": [],
                      "walk": [], "walk0": []} for kind in KINDS}
    for round_number in range(args.rounds):
        for kind in KINDS:
            page, images = page_and_images(args.pages, kind)
            r = results[kind]
            imports = [("a0", before), ("a", importer)] if before else [("a", importer)]
            walks = [("walk0", walker0), ("walk", walker)] if before else [("walk", walker)]
            if round_number % 2 == 1:
                imports.reverse()
                walks.reverse()
            for key, program in imports:
                seconds, rss, _ = timed([program, "--no-prefs", "--no-score", page])
                r[key].append(seconds)
                r["r" + key].append(rss)
            seconds, rss, _ = timed([floor] + images)
            r["b"].append(seconds)
            r["rb"].append(rss)
            for key, program in walks:
                seconds, _, out = timed([program, page])
                if key == "walk":
                    r["c"].append(seconds)
                fields = out.split()
                r[key].append(float(fields[1]) / float(fields[3]))

    median = statistics.median
    print(f"{args.rounds} interleaved rounds; times are medians in seconds, (a)/(b) per round.")
    print()
    head = "| page |"
    rule = "|---|"
    if before:
        head += " (a0) before | (a0)/(b) | peak RSS (a0) MiB | (a)/(a0) |"
        rule += "---:|---:|---:|---:|"
    head += (" (a) import | (b) floor | (a)/(b) median | (a)/(b) range | (c) walk "
             "| peak RSS (a) MiB | peak RSS (b) MiB | RSS budget MiB |")
    rule += "---:|---:|---:|---:|---:|---:|---:|---:|"
    print(head)
    print(rule)
    for kind in KINDS:
        r = results[kind]
        ratios = [a / b for a, b in zip(r["a"], r["b"])]
        line = f"| {kind} |"
        if before:
            ratios0 = [a / b for a, b in zip(r["a0"], r["b"])]
            against = [a / a0 for a, a0 in zip(r["a"], r["a0"])]
            line += (f" {median(r['a0']):.3f} | {median(ratios0):.2f} ({spread(ratios0)}) "
                     f"| {max(r['ra0']) / 1024:.1f} | {median(against):.2f} ({spread(against)}) |")
        line += (f" {median(r['a']):.3f} | {median(r['b']):.3f} | {median(ratios):.2f} "
                 f"| {spread(ratios)} | {median(r['c']):.3f} | {max(r['ra']) / 1024:.1f} "
                 f"| {max(r['rb']) / 1024:.1f} ")
        page, images = page_and_images(args.pages, kind)
        line += f"| {budget_mib(kind, page, images, max(r['rb'])):.1f} |"
        print(line)
    walks = results["padded-64MiB"]["walk"]
    print()
    print(f"Layer walk with every reader / memchr('<') pass, 64 MiB page, in one process: "
          f"median {median(walks):.2f}x, range {spread(walks)}")
    if before:
        walks0 = results["padded-64MiB"]["walk0"]
        print(f"  (a0)'s build: median {median(walks0):.2f}x, range {spread(walks0)}")

    if args.no_callgrind or shutil.which("valgrind") is None:
        return 0
    page, images = page_and_images(args.pages, "small")
    with tempfile.TemporaryDirectory() as folder:
        imported = callgrind([importer, "--no-prefs", "--no-score", page], folder)
        floored = callgrind([floor] + images, folder)
        earlier = callgrind([before, "--no-prefs", "--no-score", page], folder) if before else 0
    print()
    print(f"Instructions (callgrind), small page of 8 images of 128 x 96: "
          f"(a) {imported:,}  (b) {floored:,}  (a)/(b) {imported / floored:.2f}")
    if before:
        print(f"  (a0) {earlier:,}  (a0)/(b) {earlier / floored:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
