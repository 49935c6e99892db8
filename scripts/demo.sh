#!/usr/bin/env bash
# make demo: starts the door in local mode on the demo BBS in this terminal, building the
# demo BBS first when it is missing (./demo, or DEMO_DIR). The demo caller is Jim Caller
# (the DOOR.SYS of the demo, a local session); extra arguments replace the drop file
# switch, e.g. scripts/demo.sh build /L for a sysop session.
set -euo pipefail
build=${1:-build}
shift || true
root=$(pwd)
demo=${DEMO_DIR:-"$root/demo"}
if [ ! -x "$build/plim" ] || [ ! -x "$build/plim-fixture" ]; then
  echo "demo: build the door first (make build)" >&2
  exit 1
fi
if [ ! -f "$demo/plim.ini" ]; then
  "$build/plim-fixture" --demo "$demo"
fi
for tool in 7z unzip arj; do
  command -v "$tool" >/dev/null || echo "demo: $tool is not installed (make deps); packing with it will fail" >&2
done
cd "$demo"
if [ $# -eq 0 ]; then set -- /D=DOOR.SYS; fi
status=0
"$root/$build/plim" "$@" || status=$?
echo "The door ended with exit code $status (log: $demo/plim.log)."
