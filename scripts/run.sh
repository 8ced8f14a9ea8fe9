#!/usr/bin/env bash
# Builds apply and starts it on this terminal.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" --target apply >/dev/null
exec "$root/build/apply/apply" "$@"
