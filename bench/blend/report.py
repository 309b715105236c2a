#!/usr/bin/env python3
"""Turns blend_bench's JSON (run with --benchmark_repetitions=N) into the tables and bar chart of
docs/performance.md: the median of each benchmark, and the goal ratios side by side.

    build/bench/blend/blend_bench --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \\
        --benchmark_report_aggregates_only=true --benchmark_format=json > blend.json
    bench/blend/report.py blend.json
"""
import json
import sys


def medians(path):
    with open(path) as f:
        data = json.load(f)
    out = {}
    for b in data["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        name = b["run_name"]
        for suffix in ("/real_time", "/manual_time"):
            name = name.replace(suffix, "")
        out[name] = b
    return data["context"], out


def us(b):
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b["time_unit"]]
    return b["real_time"] * scale


def main():
    context, m = medians(sys.argv[1])
    print(f"Machine: {context.get('num_cpus')} CPUs at {context.get('mhz_per_cpu')} MHz, "
          f"load average {', '.join(f'{x:.1f}' for x in context.get('load_avg', []))} at the start.\n")

    print("| benchmark | 1920x1080 (us/frame) | 3840x2160 (us/frame) | 1080p GB/s |")
    print("|---|---:|---:|---:|")
    names = ["BM_Stream3", "BM_Stream3Streaming", "BM_BlendTrueColor", "BM_BlendPacked16", "BM_PixmanFade", "BM_SdlFade",
             "BM_DissolveFrame", "BM_CountEqualWords"]
    for n in names:
        hd, uhd = m.get(n + "/1920/1080"), m.get(n + "/3840/2160")
        if not hd or not uhd:
            continue
        print(f"| {n} | {us(hd):.0f} | {us(uhd):.0f} | {hd['bytes_per_second'] / 1e9:.1f} |")

    print("\n| separate runs, ratio of medians | 1920x1080 | 3840x2160 |")
    print("|---|---:|---:|")
    for label, num, den in [("BlendTrueColor / Stream3", "BM_BlendTrueColor", "BM_Stream3"),
                            ("BlendTrueColor / Stream3Streaming", "BM_BlendTrueColor", "BM_Stream3Streaming"),
                            ("PixmanFade / BlendTrueColor", "BM_PixmanFade", "BM_BlendTrueColor"),
                            ("SdlFade / BlendTrueColor", "BM_SdlFade", "BM_BlendTrueColor")]:
        cells = []
        for size in ("/1920/1080", "/3840/2160"):
            a, b = m.get(num + size), m.get(den + size)
            cells.append(f"{us(a) / us(b):.2f}" if a and b else "-")
        print(f"| {label} | {cells[0]} | {cells[1]} |")

    print("\n| paired in one loop, median ratio | 1920x1080 | 3840x2160 |")
    print("|---|---:|---:|")
    for label, n in [("BlendTrueColor / Stream3", "BM_PairTrueColorOverStream3"),
                     ("BlendPacked16 / Stream3 (16-bit blocks)", "BM_PairPacked16OverStream3"),
                     ("blend + copy: streaming / cached stores", "BM_PairStreamingOverCachedFrame"),
                     ("PixmanFade / BlendTrueColor", "BM_PairPixmanOverTrueColor"),
                     ("SdlFade / BlendTrueColor", "BM_PairSdlOverTrueColor")]:
        cells = [f"{m[n + s]['ratio']:.2f}" if n + s in m else "-" for s in ("/1920/1080", "/3840/2160")]
        print(f"| {label} | {cells[0]} | {cells[1]} |")

    print("\n| instruction-set path (1920x1080) | us/frame |")
    print("|---|---:|")
    for i, label in enumerate(["portable (SSE2)", "AVX2", "AVX-512"]):
        b = m.get(f"BM_BlendTrueColorPath/1920/1080/{i}")
        if b:
            print(f"| BlendTrueColor, {label} | {us(b):.0f} |")

    print("\n| skip rule, 16-bit 1920x1080, equal words | us/frame |")
    print("|---|---:|")
    for p in (0, 10, 50, 90):
        b = m.get(f"BM_BlendPacked16Skip/1920/1080/{p}")
        if b:
            print(f"| {p}% | {us(b):.0f} |")

    print("\n```")
    print("1920x1080, us per frame (median)")
    rows = [(n.replace("BM_", ""), us(m[n + "/1920/1080"])) for n in names if n + "/1920/1080" in m]
    top = max(t for _, t in rows)
    for label, t in rows:
        print(f"{label:<16} {'#' * max(1, round(50 * t / top)):<50} {t:7.0f}")
    print("```")


if __name__ == "__main__":
    main()
