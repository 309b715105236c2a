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

    names = []
    for path in PATHS:
        for w, h in sizes:
            for cold in (0, 1):
                n = f"BM_PairTrueColorOverFloor/{w}/{h}/{path}/{cold}"
                if any(n in rows for _, rows in runs):
                    names.append((f"{PATHS[path]} {w}x{h} {CACHE[cold]} ({label(runs[0][1], n).split(' ')[1] if label(runs[0][1], n) else '?'})", n))
    table("BlendTrueColor / floor, paired (32-bit frames)", ["path, size, cache (stores)"] + head + extra, pair_rows(names))

    for bits in (16, 15):
        names = []
        for path in PATHS:
            for w, h in sizes:
                for cold in (0, 1):
                    n = f"BM_PairPackedOverFloor/{w}/{h}/{bits}/{path}/{cold}"
                    if any(n in rows for _, rows in runs):
                        lab = label(runs[0][1], n)
                        names.append((f"{PATHS[path]} {w}x{h} {CACHE[cold]} ({lab.split(' ')[1] if lab else '?'})", n))
        table(f"BlendPacked {bits}-bit / floor, paired", ["path, size, cache (stores)"] + head + extra, pair_rows(names))

    names = []
    for path in PATHS:
        for scattered, spread_name in ((0, "runs"), (1, "scattered")):
            for w, h in sizes:
                for pct in (10, 25, 50, 90):
                    for cold in (0, 1):
                        n = f"BM_PairSkipOverNoSkip/{w}/{h}/{pct}/{scattered}/{path}/{cold}"
                        if any(n in rows for _, rows in runs):
                            names.append((f"{PATHS[path]} {w}x{h} {pct}% {spread_name} {CACHE[cold]}", n))
    table("Skip rule on / off, paired (16-bit frames, same data)", ["path, size, equal words, cache"] + head + extra,
          pair_rows(names))

    names = []
    for bits in (32, 16):
        for w, h in sizes:
            for cold in (0, 1):
                n = f"BM_PairAvx512OverAvx2/{w}/{h}/{bits}/{cold}"
                if any(n in rows for _, rows in runs):
                    names.append((f"{bits}-bit {w}x{h} {CACHE[cold]}", n))
    table("AVX-512 / AVX2, paired", ["kernel, size, cache"] + head + extra, pair_rows(names))

    for family, what in (("BM_PairPixmanOverTrueColor", "pixman fade / BlendTrueColor"),
                         ("BM_PairSdlOverTrueColor", "SDL fade / BlendTrueColor")):
        names = []
        for w, h in sizes[1:]:
            for cold in (0, 1):
                n = f"{family}/{w}/{h}/{cold}"
                if any(n in rows for _, rows in runs):
                    names.append((f"{w}x{h} {CACHE[cold]}", n))
        table(f"{what}, paired ({label(runs[0][1], names[0][1]).split(' ')[0] if names else '?'} path)",
              ["size, cache"] + head + extra, pair_rows(names))

    names = []
    for w, h in sizes:
        for cold in (0, 1):
            n = f"BM_PairDissolveOverFloor/{w}/{h}/{cold}"
            if any(n in rows for _, rows in runs):
                names.append((f"{w}x{h} {CACHE[cold]}", n))
    table("Dissolve / in-place floor, paired (8-bit frames)", ["size, cache"] + head + extra, pair_rows(names))

    names = [(f"{w}x{h}", f"BM_PairStreamingOverCachedFrame/{w}/{h}") for w, h in sizes[1:]]
    table("Blend + copy of Work: streaming / cached stores, paired", ["size"] + head + extra, pair_rows(names))


if __name__ == "__main__":
    main()
