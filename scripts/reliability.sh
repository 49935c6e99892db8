#!/usr/bin/env bash
# The concurrent-doors reliability figure: N real door processes at once, each a scripted
# caller on its own node, all from one shared start directory, who downloads a QWK packet
# by Zmodem (real rz; it must be the packet made for that caller) and uploads a reply packet
# (real sz) against one BBS; then every Squish base is checked and every reply must be in
# its base exactly once (bench/bench_concurrent_doors.cpp).
#
#   scripts/reliability.sh [BUILD_DIR] [N ...]     default: build-bench, 8 16 32 64 96
set -euo pipefail
build=${1:-build-bench}
shift || true
counts=("$@")
[ ${#counts[@]} -eq 0 ] && counts=(8 16 32 64 96)
for tool in rz sz 7z unzip; do
  command -v "$tool" >/dev/null || { echo "reliability: $tool is not installed (make deps)" >&2; exit 1; }
done
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPLIM_TESTS=OFF -DPLIM_BENCH=ON >/dev/null
cmake --build "$build" --target plim plim-pdrive plim-bench-concurrent_doors -j "${JOBS:-4}" >/dev/null
status=0
for n in "${counts[@]}"; do
  if [ "$n" -lt 8 ]; then echo "reliability: at least 8 doors ($n given)" >&2; exit 2; fi
  "$build/plim-bench-concurrent_doors" --plim="$(pwd)/$build/plim" --doors="$n" | tail -n 1 || status=1
done
exit $status
