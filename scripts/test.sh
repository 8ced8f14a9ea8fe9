#!/usr/bin/env bash
# Builds apply with its tests and runs them all.
# APPLY_SANITIZE=ON builds with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" locales tmux screen bubblewrap strace
sanitize=${APPLY_SANITIZE:-OFF}
build="$root/build"
[ "$sanitize" = ON ] && build="$root/build-sanitize"
cmake -S "$root" -B "$build" -G Ninja -DAPPLY_SANITIZE="$sanitize" >/dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
