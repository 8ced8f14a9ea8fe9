#!/usr/bin/env bash
# Builds apply with its tests and runs them all: the CMake preset `default`,
# in build/; a warning fails the build. APPLY_SANITIZE=ON takes the preset
# `sanitize` (AddressSanitizer and UndefinedBehaviorSanitizer, build-sanitize/),
# APPLY_RELEASE=ON the preset `release` (build-release/). It prints what
# failed and one summary line; the whole output is kept in the build folder's
# test.log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" libvterm-dev libgtest-dev locales tmux screen bubblewrap strace dtach systemd telnet
. "$root/scripts/quiet.sh"
preset=default
[ "${APPLY_SANITIZE:-OFF}" = ON ] && preset=sanitize
[ "${APPLY_RELEASE:-OFF}" = ON ] && preset=release
build="$root/build"
[ "$preset" = default ] || build="$root/build-$preset"
cd "$root"
mkdir -p "$build"
log="$build/test.log"
: >"$log"
status=0
if quiet "$log" cmake --preset "$preset" && quiet "$log" cmake --build --preset "$preset"; then
  quiet "$log" ctest --preset "$preset" -j "$(nproc)" || status=$?
  summary=$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1)
  not_run=$(grep -c -E '^[[:space:]]+[0-9]+ - .* \((Skipped|Disabled)\)$' "$log" || true)
  [ "$not_run" -eq 0 ] || summary+=", $not_run did not run"
else
  status=1
  summary="the build failed"
fi
echo "scripts/test.sh ($preset): ${summary:-no test ran}; the whole output is in ${log#"$root"/}"
exit "$status"
