#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a few seconds on its seed
# corpus (fuzz/corpus/<name>/). Usage: run-fuzz.sh BUILD_DIR SECONDS
set -euo pipefail
build=${1:-build-fuzz}
secs=${2:-10}
if ! ls fuzz/fuzz_*.cpp >/dev/null 2>&1; then
  echo "fuzz: no targets"
  exit 0
fi
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DPLIM_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
failed=0
for src in fuzz/fuzz_*.cpp; do
  name=$(basename "$src" .cpp); name=${name#fuzz_}
  corpus="fuzz/corpus/$name"
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus/." "$work/" 2>/dev/null || true
  # Crash inputs go to the build directory, never into the source tree.
  if "$build/plim-fuzz-$name" -max_total_time="$secs" -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$build/crash-$name-" "$work" \
       >"$work.log" 2>&1; then
    runs=$(grep -m1 'stat::number_of_executed_units' "$work.log" | awk '{print $2}')
    echo "fuzz $name: ${runs:-?} executions, no crash"
  else
    echo "fuzz $name: FAILED"; tail -n 40 "$work.log"; failed=1
  fi
  rm -rf "$work" "$work.log"
done
exit $failed
