#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan: the CMake preset
# `fuzz`, in build-fuzz/) and runs each for a bounded time from its committed
# seed corpus.
# FUZZ_SECONDS sets the time per target (default 30).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" clang libclang-rt-dev
build="$root/build-fuzz"
cd "$root"
cmake --preset fuzz >/dev/null
seconds=${FUZZ_SECONDS:-30}
for corpus in "$root"/tests/fuzz/corpus/*/; do
  name=$(basename "$corpus")
  cmake --build --preset fuzz --target "fuzz_$name" >/dev/null
  work=$(mktemp -d)
  cp "$corpus"/* "$work"/
  echo "fuzz_$name: ${seconds}s"
  status=0
  "$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$work/" "$work" >"$work/log" 2>&1 || status=$?
  grep -E 'stat::number_of_executed_units|^Done' "$work/log" || true
  if [ "$status" -ne 0 ]; then
    grep -A30 -E 'ERROR|SUMMARY' "$work/log" | head -60
    echo "fuzz_$name failed; crash input kept in $work" >&2
    exit 1
  fi
  rm -rf "$work"
done
