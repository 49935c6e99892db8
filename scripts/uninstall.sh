#!/usr/bin/env bash
# Removes what `make install` put under PREFIX. Usage: uninstall.sh PREFIX BUILD_DIR
set -euo pipefail
prefix=${1:-/usr/local}
build=${2:-build}
if [ -f "$build/install_manifest.txt" ]; then
  while IFS= read -r f; do rm -f -- "$f"; done < "$build/install_manifest.txt"
fi
rm -f -- "$prefix/bin/pdrive"
for f in plim plim-nodectl plim-check plim-fixture plim-pdrive; do rm -f -- "$prefix/bin/$f"; done
for page in plim plim-check plim-nodectl plim-fixture plim-pdrive; do rm -f -- "$prefix/share/man/man1/$page.1"; done
rm -rf -- "$prefix/share/plim"
# Directories the install made and nothing else uses any more.
for d in "$prefix/share/man/man1" "$prefix/share/man" "$prefix/share" "$prefix/bin"; do
  [ -d "$d" ] && rmdir --ignore-fail-on-non-empty -- "$d" 2>/dev/null || true
done
echo "plim removed from $prefix"
