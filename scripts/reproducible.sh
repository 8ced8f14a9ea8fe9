#!/usr/bin/env bash
# Builds the last commit in two clones at different paths, the way the package
# is built (the CMake preset `release`), and checks that both give the same
# apply binary and Debian package, byte for byte.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" dpkg-dev git libvterm-dev libgtest-dev
commit=$(git -C "$root" rev-parse HEAD)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clones=("$work/one/apply" "$work/a/second/clone/of/apply")
for clone in "${clones[@]}"; do
  git clone -q --no-checkout "$root" "$clone"
  git -C "$clone" checkout -q "$commit"
  (cd "$clone" && cmake --preset release >/dev/null)
  (cd "$clone" && cmake --build --preset release --target package >/dev/null 2>&1) \
    || { cd "$clone" && cmake --build --preset release --target package; exit 1; }
done
sums=()
for clone in "${clones[@]}"; do
  sums+=("$(cd "$clone/build-release" && sha256sum apply/apply apply_*.deb)")
  echo "${clone#"$work"/}:"
  echo "${sums[-1]}" | sed 's/^/  /'
done
if [ "${sums[0]}" != "${sums[1]}" ]; then
  echo "the two clones of $commit built different bytes" >&2
  exit 1
fi
echo "reproducible: both clones of $commit built the same bytes"
