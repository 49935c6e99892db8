#!/usr/bin/env bash
# Starts the door in local mode on the demo BBS, building the demo BBS first when missing.
set -euo pipefail
build=${1:-build}
root=$(pwd)
demo="$root/demo"
if [ -x "$build/plim-fixture" ] && [ ! -f "$demo/plim.ini" ]; then
  "$build/plim-fixture" --demo "$demo"
fi
if [ -d "$demo" ]; then cd "$demo"; fi
exec "$root/$build/plim" "$@"
