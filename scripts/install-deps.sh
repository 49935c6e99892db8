#!/usr/bin/env bash
# Installs what the door's build and tests need on a Debian machine, when it is missing:
# the compiler and build tools, GoogleTest and Google Benchmark, clang for the fuzz
# targets, the TOML library, and the real programs the tests run (archivers, lrzsz, tmux,
# the offline reader MultiMail, and luit of x11-utils, which shows it on a Latin-1 console),
# and clang-format and clang-tidy for the tree's format check and `make tidy`.
set -euo pipefail
pkgs=(g++ cmake make clang libclang-rt-dev libgtest-dev libgmock-dev libbenchmark-dev
      libtomlplusplus-dev lrzsz p7zip-full unzip zip arj tmux multimail x11-utils python3
      clang-format clang-tidy)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
