#!/usr/bin/env bash
# `make demo`: writes the demo Data folder beside the built slideshow and runs the show full
# screen. Without a display it runs the show on a virtual one (Xvfb) instead, keeps one
# screenshot of every slide under BUILD/demo-shots/ and says where.
#   tools/demo/run-demo.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
bin="$build/app/slideshow"
data="$(dirname "$bin")/Data"
[ -x "$bin" ] || { echo "run-demo: $bin is missing; build first (make demo does)" >&2; exit 1; }

rm -rf "$data"
"$build/tools/demo/make-demo-data" "$data"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${DEMO_HEADLESS:-}" ]; then
  exec "$bin"
fi

shots="$build/demo-shots"
raw="$(mktemp -d)"
rm -rf "$shots"; mkdir -p "$shots"
disp=$((100 + RANDOM % 400))
while [ -e "/tmp/.X11-unix/X$disp" ]; do disp=$((disp + 1)); done
Xvfb ":$disp" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; [ -n "${DEMO_KEEP_RAW:-}" ] || rm -rf "$raw"' EXIT
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$disp" ] && break; sleep 0.05; done

echo "run-demo: no display; running the show on a virtual 1920x1080 screen"
DISPLAY=":$disp" SDL_AUDIODRIVER=dummy "$bin" &
show=$!
i=0
while kill -0 "$show" 2>/dev/null; do
  DISPLAY=":$disp" import -window root -depth 8 "$(printf '%s/%04d.ppm' "$raw" "$i")" 2>/dev/null || true
  i=$((i + 1))
  sleep 0.1
done
wait "$show" || { echo "run-demo: the show exited with an error" >&2; exit 1; }

# A slide is a run of identical screenshots; keep the first shot of each run of two or more, so
# that slide-01.png is the first slide. An all-black screen (before the first slide, or after
# the last) is no slide.
n=0 last="" run=0
for f in "$raw"/*.ppm; do
  [ -e "$f" ] || continue
  sum=$(md5sum < "$f" | cut -d' ' -f1)
  if [ "$sum" = "$last" ]; then
    run=$((run + 1))
    if [ "$run" -eq 1 ] && [ "$(convert "$prev" -format '%[max]' info:)" != 0 ]; then
      n=$((n + 1))
      convert "$prev" "$(printf '%s/slide-%02d.png' "$shots" "$n")"
    fi
  else
    run=0
  fi
  last=$sum prev=$f
done
slides=$(find "$(dirname "$bin")/Data" -maxdepth 1 -iname '*.jpg' | wc -l)
echo "run-demo: $n slide screenshots (of $slides slides) in $shots"
