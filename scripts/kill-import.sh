#!/usr/bin/env bash
# The killed-import reliability figure: a 2,000-reply QWK upload into a BBS of Squish and
# *.MSG areas is killed (SIGKILL) at a random moment of its run, TRIALS times, each time
# followed by a check of every base and by the packet uploaded again; at the end every
# base must be whole (no space on no chain), every reply in its area, none twice but for
# the one a kill may catch between its store and its record (bench/bench_kill_import.cpp).
#
#   scripts/kill-import.sh [BUILD_DIR] [TRIALS] [REPLIES]    default: build-bench, 50, 2000
set -euo pipefail
build=${1:-build-bench}
trials=${2:-50}
replies=${3:-2000}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPLIM_TESTS=OFF -DPLIM_BENCH=ON >/dev/null
cmake --build "$build" --target plim-bench-kill_import -j "${JOBS:-4}" >/dev/null
"$build/plim-bench-kill_import" --trials="$trials" --replies="$replies"
