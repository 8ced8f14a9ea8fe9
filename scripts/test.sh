#!/usr/bin/env bash
# Builds apply with its tests and runs them all; a warning fails the build.
# APPLY_SANITIZE=ON builds with AddressSanitizer and UndefinedBehaviorSanitizer
# in build-sanitize/; APPLY_RELEASE=ON builds the Release build in build-release/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" libvterm-dev libgtest-dev locales tmux screen bubblewrap strace dtach
sanitize=${APPLY_SANITIZE:-OFF}
build="$root/build"
options=(-DBUILD_TESTING=ON -DAPPLY_SANITIZE="$sanitize" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON)
[ "$sanitize" = ON ] && build="$root/build-sanitize"
if [ "${APPLY_RELEASE:-OFF}" = ON ]; then
  build="$root/build-release"
  options+=(-DCMAKE_BUILD_TYPE=Release)
fi
cmake -S "$root" -B "$build" -G Ninja "${options[@]}" >/dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
