#!/usr/bin/env python3
"""Turns blend_bench's JSON into the tables of docs/performance.md. Every row is a pair timed in
one loop: the median of the per-run ratio over the repetitions, its range [min-max], and the
median times of the two sides. Run blend_bench with --benchmark_repetitions=N (and
--benchmark_report_aggregates_only=true) so that median, min and max exist:

    build/bench/blend/blend_bench --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true \\
        --benchmark_report_aggregates_only=true --benchmark_format=json > blend.json
    bench/blend/report.py blend.json [more.json ...]

Several files are read as one run each: a row then gives the median of each run and the range
over all their repetitions.
"""
import itertools
import json
import sys

PATHS = {0: "portable", 1: "avx2", 2: "avx512"}
CACHE = {0: "hot", 1: "cold"}


def load(path):
    with open(path) as f:
        data = json.load(f)
    rows = {}
    for b in data["benchmarks"]:
        if b.get("run_type") != "aggregate":
            continue
        name = b["run_name"].replace("/manual_time", "").replace("/real_time", "")
        rows.setdefault(name, {})[b["aggregate_name"]] = b
    return data["context"], rows


def cell(rows, name, key="ratio"):
    r = rows.get(name)
    if not r or "median" not in r:
        return "-"
    med = r["median"].get(key)
    lo, hi = r.get("min", {}).get(key), r.get("max", {}).get(key)
    if med is None:
        return "-"
    if lo is None or hi is None:
        return f"{med:.2f}"
    return f"{med:.2f} [{lo:.2f}-{hi:.2f}]"


def times(rows, name):
    r = rows.get(name, {}).get("median")
    if not r:
        return "-"
    return f"{r['base_us']:.0f} / {r['subject_us']:.0f}" if r["base_us"] >= 10 else f"{r['base_us']:.1f} / {r['subject_us']:.1f}"


def label(rows, name):
    r = rows.get(name, {}).get("median")
    return r.get("label", "") if r else ""


def table(title, header, lines):
    print(f"\n{title}\n")
    print("| " + " | ".join(header) + " |")
    print("|" + "|".join(["---"] + ["---:"] * (len(header) - 1)) + "|")
    for line in lines:
        print("| " + " | ".join(line) + " |")


def main():
    runs = [load(p) for p in sys.argv[1:]]
    for i, (ctx, _) in enumerate(runs):
        load_avg = ", ".join(f"{x:.1f}" for x in ctx.get("load_avg", []))
        print(f"Run {i + 1}: {ctx.get('date')}, {ctx.get('cpu_model')}, {ctx.get('num_cpus')} CPUs, "
              f"kernel paths {ctx.get('kernel_paths')}, dispatcher {ctx.get('dispatched_path')}, "
              f"load average {load_avg} at the start")
    many = len(runs) > 1
    head = ["median of each run", "range over all repetitions"] if many else ["ratio, median [min-max]"]

    def spread(name):
        meds = [rows[name]["median"]["ratio"] for _, rows in runs if name in rows and "median" in rows[name]]
        los = [rows[name]["min"]["ratio"] for _, rows in runs if name in rows and "min" in rows[name]]
        his = [rows[name]["max"]["ratio"] for _, rows in runs if name in rows and "max" in rows[name]]
        if not meds:
            return ["-", "-"]
        return [", ".join(f"{m:.2f}" for m in meds), f"{min(los):.2f}-{max(his):.2f}" if los else "-"]

    def pair_rows(names):
        out = []
        for what, name in names:
            if many:
                out.append([what] + spread(name))
            else:
                out.append([what, cell(runs[0][1], name), times(runs[0][1], name)])
        return out

    extra = [] if many else ["us base / subject"]
    sizes = [(256, 256), (1920, 1080), (3840, 2160)]

    def present(candidates):
        return [(what, n) for what, n in candidates if any(n in rows for _, rows in runs)]

    def stores(n):
        lab = label(runs[0][1], n)
        return lab.split(" ")[1] if lab else "?"

    grid = list(itertools.product(PATHS, sizes, CACHE))
    names = present((f"{PATHS[p]} {w}x{h} {CACHE[c]}", f"BM_PairTrueColorOverFloor/{w}/{h}/{p}/{c}")
                    for p, (w, h), c in grid)
    table("BlendTrueColor / floor, paired (32-bit frames)", ["path, size, cache (stores)"] + head + extra,
          pair_rows([(f"{what} ({stores(n)})", n) for what, n in names]))

    for bits in (16, 15):
        names = present((f"{PATHS[p]} {w}x{h} {CACHE[c]}", f"BM_PairPackedOverFloor/{w}/{h}/{bits}/{p}/{c}")
                        for p, (w, h), c in grid)
        table(f"BlendPacked {bits}-bit / floor, paired", ["path, size, cache (stores)"] + head + extra,
              pair_rows([(f"{what} ({stores(n)})", n) for what, n in names]))

    names = present((f"{PATHS[p]} {w}x{h} {pct}% {spread} {CACHE[c]}",
                     f"BM_PairSkipOverNoSkip/{w}/{h}/{pct}/{scattered}/{p}/{c}")
                    for p, (scattered, spread), (w, h), pct, c in
                    itertools.product(PATHS, ((0, "runs"), (1, "scattered")), sizes, (10, 25, 50, 90), CACHE))
    table("Skip rule on / off, paired (16-bit frames, same data)", ["path, size, equal words, cache"] + head + extra,
          pair_rows(names))

    names = present((f"{bits}-bit {w}x{h} {CACHE[c]}", f"BM_PairAvx512OverAvx2/{w}/{h}/{bits}/{c}")
                    for bits, (w, h), c in itertools.product((32, 16), sizes, CACHE))
    table("AVX-512 / AVX2, paired", ["kernel, size, cache"] + head + extra, pair_rows(names))

    for family, what in (("BM_PairPixmanOverTrueColor", "pixman fade / BlendTrueColor"),
                         ("BM_PairSdlOverTrueColor", "SDL fade / BlendTrueColor")):
        names = present((f"{w}x{h} {CACHE[c]}", f"{family}/{w}/{h}/{c}") for (w, h), c in itertools.product(sizes, CACHE))
        path = label(runs[0][1], names[0][1]).split(" ")[0] if names else "?"
        table(f"{what}, paired ({path} path)", ["size, cache"] + head + extra, pair_rows(names))

    names = present((f"{w}x{h} {CACHE[c]}", f"BM_PairDissolveOverFloor/{w}/{h}/{c}")
                    for (w, h), c in itertools.product(sizes, CACHE))
    table("Dissolve / in-place floor, paired (8-bit frames)", ["size, cache"] + head + extra, pair_rows(names))

    names = present((f"{w}x{h}", f"BM_PairStreamingOverCachedFrame/{w}/{h}") for w, h in sizes)
    table("Blend + copy of Work: streaming / cached stores, paired", ["size"] + head + extra, pair_rows(names))

if __name__ == "__main__":
    main()
