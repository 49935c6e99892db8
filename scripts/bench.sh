#!/usr/bin/env bash
# Runs every benchmark program of the bench build. Usage: bench.sh BUILD_DIR
set -euo pipefail
build=${1:-build-bench}
for b in "$build"/plim-bench-*; do
  [ -x "$b" ] || continue
  # Many doors at once is its own run: scripts/reliability.sh.
  case "$b" in *-concurrent_doors) continue ;; esac
  echo "== $(basename "$b")"
  "$b"
done
