#!/usr/bin/env bash
# Installs the Debian packages qFORM needs to build and test, and the further packages
# named as arguments, when any is missing.
#   deps.sh [PACKAGE...]
set -euo pipefail
packages=(cmake g++ make pkg-config libncurses-dev libgtest-dev tmux python3-dbfread libdbd-xbase-perl groff-base man-db valgrind strace "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y "${missing[@]}"
fi
