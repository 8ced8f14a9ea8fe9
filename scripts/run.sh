#!/usr/bin/env bash
# Builds apply (the program alone, without its tests) and starts it on this
# terminal. The build is quiet when it succeeds; when it fails, its output
# goes to standard error.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
if ! log=$(cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF 2>&1 &&
           cmake --build "$root/build" --target apply 2>&1); then
  printf '%s\n' "$log" >&2
  exit 1
fi
exec "$root/build/apply/apply" "$@"
