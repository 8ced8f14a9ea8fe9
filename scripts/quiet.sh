# Sourced by the build scripts: every step's output goes to one log, and only
# a step that fails is shown, without the lines that merely count progress
# (ninja's [n/m] lines, ctest's Start and Passed lines).

# quiet LOG COMMAND...: the command's output appended to LOG; when it fails,
# what it printed, on standard error. Its status is the command's.
quiet() {
  local log=$1 status=0 start
  shift
  start=$(wc -l <"$log")
  "$@" >>"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    tail -n +"$((start + 1))" "$log" |
      grep -v -E '^\[[0-9]+/[0-9]+\] |^ +Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed +[0-9.]+ sec$' >&2 ||
      true
  fi
  return "$status"
}
