#!/usr/bin/env bash
# Launch to first slide, side by side with `feh -F -Z` on the same folder, on a private
# 1920x1080x24 Xvfb: without a window manager, and with openbox when it can be installed.
# Both programs run alternately, RUNS times each, and the medians are printed; the same
# stopwatch (tools/startup/startup-stopwatch) times both. Also the time to the end of the
# program for an empty Data folder (no slide, the program ends at start-up).
#
#   tools/startup/measure-startup.sh [BUILD_DIR] [RUNS]      (defaults: build, 15)
#   BASELINE=/path/to/other/slideshow tools/startup/measure-startup.sh ...   also times that one
#
# Installs feh (and openbox) from Debian when missing. The Data folder holds 101 copies of one
# generated 1920x1080 JPEG of quality 90 (about 0.9 MB) with three flat squares the stopwatch
# looks for: top left, centre, bottom right, so a picture only counts once it is drawn whole.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-15}
root=$(cd "$(dirname "$0")/../.." && pwd)
cmake --build "$build" --target slideshow startup_stopwatch >/dev/null
stopwatch="$build/tools/startup/startup-stopwatch"

install() {
  local missing=()
  for p in "$@"; do dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p"); done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}
install feh imagemagick xvfb
wm=openbox
install openbox || wm=

work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT

mkdir -p "$work/show/Data" "$work/empty/Data"
cp "$build/app/slideshow" "$work/show/"
cp "$build/app/slideshow" "$work/empty/"
if [ -n "${BASELINE:-}" ]; then
  mkdir -p "$work/base" && cp "$BASELINE" "$work/base/slideshow" && ln -s ../show/Data "$work/base/Data"
fi
convert -seed 7 -size 1920x1080 plasma:red-blue -attenuate 0.3 +noise Gaussian \
  -fill '#e01010' -draw 'rectangle 40,40,103,103' -fill '#10e010' -draw 'rectangle 928,508,991,571' \
  -fill '#1010e0' -draw 'rectangle 1816,976,1879,1039' -quality 90 "$work/show/Data/000.jpg"
for i in $(seq -w 1 100); do cp "$work/show/Data/000.jpg" "$work/show/Data/$i.jpg"; done
printf 'x\r\n1000\r\ny\r\n600000\r\n' > "$work/show/Data/Options.opt"
probes=(-p 72,72,e01010 -p 960,540,10e010 -p 1848,1008,1010e0)

median() { sort -n | awk '{v[NR]=$1} END {if (NR) printf "%.0f", (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

server() {  # starts Xvfb on a free display; prints the display
  local d=$((200 + RANDOM % 300))
  while [ -e "/tmp/.X11-unix/X$d" ]; do d=$((d + 1)); done
  Xvfb ":$d" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$d" ] && break; sleep 0.05; done
  echo ":$d"
}

timed() {  # runs the stopwatch: its figure, or a line on stderr saying which run failed and why
  local t
  if t=$("$stopwatch" "$@" 2>"$work/err"); then echo "$t"; else echo "  failed run: ${*: -1} ($(cat "$work/err"))" >&2; fi
}

measure() {  # display label
  local display=$1 label=$2 show=() feh=() empty=() base=() t
  for _ in $(seq "$runs"); do
    if [ -n "${BASELINE:-}" ]; then
      t=$(DISPLAY=$display SDL_AUDIODRIVER=dummy timed "${probes[@]}" -- "$work/base/slideshow") && [ -n "$t" ] && base+=("$t")
    fi
    t=$(DISPLAY=$display SDL_AUDIODRIVER=dummy timed "${probes[@]}" -- "$work/show/slideshow") && [ -n "$t" ] && show+=("$t")
    t=$(DISPLAY=$display timed "${probes[@]}" -- feh -F -Z "$work/show/Data") && [ -n "$t" ] && feh+=("$t")
    t=$(DISPLAY=$display SDL_AUDIODRIVER=dummy timed -x -- "$work/empty/slideshow") && [ -n "$t" ] && empty+=("$t")
  done
  printf '%-22s slideshow %4s ms   feh -F -Z %4s ms   empty Data folder, launch to exit %4s ms   (medians of %d; ms)\n' \
    "$label" "$(printf '%s\n' "${show[@]}" | median)" "$(printf '%s\n' "${feh[@]}" | median)" \
    "$(printf '%s\n' "${empty[@]}" | median)" "$runs"
  [ -n "${BASELINE:-}" ] && echo "  baseline:  median $(printf '%s\n' "${base[@]}" | median) ms: ${base[*]}"
  echo "  slideshow: ${show[*]}"
  echo "  feh:       ${feh[*]}"
  echo "  empty:     ${empty[*]}"
}

display=$(server)
measure "$display" "no window manager"
if [ -n "$wm" ]; then
  display=$(server)
  DISPLAY=$display $wm >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
  measure "$display" "openbox"
fi
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg), $(date -u '+%Y-%m-%d %H:%M UTC')"
