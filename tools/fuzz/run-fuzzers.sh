#!/usr/bin/env bash
# Runs the libFuzzer targets of a FUZZ build (BUILD/fuzz/bin/fuzz_NAME) for SECONDS each, from
# their seeds (BUILD/fuzz/seeds/NAME), keeping what they learn in BUILD/fuzz/corpus/NAME for the
# next run and a crashing input in BUILD/fuzz/findings/NAME/. Fails when a target finds a crash,
# a sanitizer report, a leak, an input slower than 10 s or one that needs more than 2 GB.
#   tools/fuzz/run-fuzzers.sh BUILD SECONDS [NAME...]      (no NAME: every target)
# FUZZ_FLAGS adds libFuzzer flags (say FUZZ_FLAGS="-max_len=65536 -jobs=4 -workers=4").
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=$2
shift 2
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in "$build"/fuzz/bin/fuzz_*; do [ -x "$f" ] && names+=("${f##*/fuzz_}"); done
fi
[ ${#names[@]} -gt 0 ] || { echo "run-fuzzers: no fuzz targets in $build/fuzz/bin" >&2; exit 1; }

failed=()
for name in "${names[@]}"; do
  corpus="$build/fuzz/corpus/$name" findings="$build/fuzz/findings/$name" log="$build/fuzz/$name.log"
  mkdir -p "$corpus" "$findings"
  if "$build/fuzz/bin/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$findings/" ${FUZZ_FLAGS:-} "$corpus" "$build/fuzz/seeds/$name" >"$log" 2>&1; then
    echo "run-fuzzers: $name: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') inputs in ${seconds} s, nothing found"
  else
    echo "run-fuzzers: $name FOUND SOMETHING (input in $findings/):"
    tail -n 40 "$log"
    failed+=("$name")
  fi
done
[ ${#failed[@]} -eq 0 ] || { echo "run-fuzzers: findings in: ${failed[*]}" >&2; exit 1; }
