#!/usr/bin/env bash
# Installs, when missing, the Debian packages that building the program needs
# and those named as arguments (what the tests or a tool need besides).
# As root it installs them; otherwise it prints the one command to run as root.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libncurses-dev "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq -o DPkg::Lock::Timeout=300 --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "apply needs these Debian packages; install them as root with:" >&2
  echo "  apt-get install -y ${missing[*]}" >&2
  exit 1
fi
