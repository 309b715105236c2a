#!/usr/bin/env python3
"""Reads a frame trace (SLIDESHOW_FRAME_TRACE: ms,step,steps,bits,width,height per presented
frame, fades one after the other) and prints, for each fade, its figures and the pacing plot:
when each frame reached the screen (x, ms since the fade began) against the step it showed (y),
with the ideal line (step k at k/steps of the duration) for comparison.

    bench/fade/pacing.py trace.csv [duration_ms]     # duration defaults to 1000
"""
import sys

WIDTH, HEIGHT = 64, 20


def fades(path):
    fade = []
    for line in open(path):
        parts = line.strip().split(",")
        if len(parts) != 6:
            continue
        ms, step, steps, bits, w, h = float(parts[0]), *map(int, parts[1:])
        fade.append((ms, step, steps, bits, w, h))
        if step >= steps:
            yield fade
            fade = []


def report(fade, duration):
    ms0, _, steps, bits, w, h = fade[0]
    times = [f[0] for f in fade]
    gaps = [b - a for a, b in zip(times, times[1:])]
    late = [f[0] - f[1] * duration / steps for f in fade]
    print(f"{w}x{h}, {bits} bits: {len(fade) - 1} of {steps - 1} blended steps shown, then the after image at "
          f"{times[-1]:.1f} ms; frame gap mean {sum(gaps) / len(gaps):.2f} ms, max {max(gaps):.2f} ms; "
          f"frames from {min(late):+.1f} to {max(late):+.1f} ms off the ideal line")
    grid = [[" "] * (WIDTH + 1) for _ in range(HEIGHT + 1)]
    for col in range(WIDTH + 1):
        row = round(col / WIDTH * HEIGHT)
        grid[HEIGHT - row][col] = "."
    for ms, step, *_ in fade:
        col = min(WIDTH, max(0, round(ms / duration * WIDTH)))
        row = round(step / steps * HEIGHT)
        grid[HEIGHT - row][col] = "#"
    print(f"step {steps:>4} |" + "".join(grid[0]))
    for r in grid[1:-1]:
        print("          |" + "".join(r))
    print(f"step    0 |" + "".join(grid[-1]))
    print("           " + "+" + "-" * (WIDTH - 1) + "+")
    print("           0 ms" + " " * (WIDTH - 13) + f"{duration:.0f} ms")
    print("           # frame shown   . ideal line")


def main():
    path = sys.argv[1]
    duration = float(sys.argv[2]) if len(sys.argv) > 2 else 1000.0
    for fade in fades(path):
        report(fade, duration)
        print()


if __name__ == "__main__":
    main()
