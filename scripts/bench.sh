#!/usr/bin/env bash
# Runs every benchmark program of the bench build. Usage: bench.sh BUILD_DIR
set -euo pipefail
build=${1:-build-bench}
for b in "$build"/plim-bench-*; do
  [ -x "$b" ] || continue
  # Many doors at once and the killed import are runs of their own: scripts/reliability.sh
  # and scripts/kill-import.sh.
  case "$b" in *-concurrent_doors|*-kill_import) continue ;; esac
  echo "== $(basename "$b")"
  "$b"
done
