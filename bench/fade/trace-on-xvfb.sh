#!/usr/bin/env bash
# Runs the real show on a private Xvfb with two full-screen slides and a 1000 ms fade between
# them, twice over (three slides), with the frame trace on; prints each fade's figures and
# pacing plot.
#   bench/fade/trace-on-xvfb.sh BUILD_DIR WIDTH HEIGHT [DEPTH] [TRACE_FILE]
# Needs Xvfb and ImageMagick (the test dependencies).
set -euo pipefail
build=$(cd "$1" && pwd) width=$2 height=$3 depth=${4:-24}
trace=${5:-$(mktemp /tmp/fade-trace-XXXXXX.csv)}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
disp=$((600 + RANDOM % 300))
while [ -e "/tmp/.X11-unix/X$disp" ]; do disp=$((disp + 1)); done
Xvfb ":$disp" -screen 0 "${width}x${height}x${depth}" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
cp "$build/app/slideshow" "$work/"
mkdir "$work/Data"
convert -size "${width}x${height}" gradient:orange-navy "$work/Data/1.jpg"
convert -size "${width}x${height}" gradient:skyblue-darkgreen "$work/Data/2.jpg"
convert -size "${width}x${height}" radial-gradient:white-purple "$work/Data/3.jpg"
printf 'fade\r\n1000\r\nfirst\r\n500\r\n500\r\n500\r\n' > "$work/Data/Options.opt"
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$disp" ] && break; sleep 0.05; done
sleep 0.5
rm -f "$trace"
DISPLAY=":$disp" SDL_AUDIODRIVER=dummy SLIDESHOW_FRAME_TRACE="$trace" "$work/slideshow"
echo "trace: $trace"
"$here/pacing.py" "$trace" 1000
