#!/usr/bin/env bash
# The README's commands, copied literally, in a fresh copy of the tree, as
# root: every ```sh block in order, then the commands it names inline (listed
# below). A command that starts the form runs in tmux, where the form is filled
# in and the letter must be written; the others run without a terminal. What
# they install (packages, a user, /usr/local, /srv) goes into overlays in a
# mount namespace of this test's own, so that nothing stays on the machine.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
readme="$root/README.md"

if [ -z "${README_TEST_INSIDE:-}" ]; then
  [ "$(id -u)" -eq 0 ] || { echo "readme_test.sh: the README's commands are run as root" >&2; exit 1; }
  # As a shell runs them: descriptors left open by whoever started this (ctest
  # keeps some) would count against the limits that the tests set. Bash reads
  # this script on 255, which no command inherits.
  for fd in $(ls /proc/$$/fd); do
    [ "$fd" -le 2 ] || [ "$fd" -eq 255 ] || eval "exec $fd>&-"
  done
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  status=0
  README_TEST_INSIDE="$work" unshare --mount --propagation private "$0" || status=$?
  exit "$status"
fi

work=$README_TEST_INSIDE
mount -t tmpfs tmpfs "$work"
for folder in /usr /etc /var /srv; do
  mkdir -p "$work/overlay$folder/upper" "$work/overlay$folder/work"
  mount -t overlay overlay \
    -o "lowerdir=$folder,upperdir=$work/overlay$folder/upper,workdir=$work/overlay$folder/work" "$folder"
done
clone="$work/apply"
mkdir "$clone"
tar -C "$root" --exclude='./build' --exclude='./build-*' --exclude=./.git -cf - . | tar -C "$clone" -xf -
cd "$clone"

# The commands of the README's ```sh blocks, a line ending in \ joined to the next.
commands=()
while IFS= read -r command; do commands+=("$command"); done < <(awk '
  /^```sh$/ { inside = 1; next }
  /^```$/ { inside = 0; next }
  inside { line = line $0; if (sub(/\\$/, "", line)) next; print line; line = "" }' "$readme")
# Commands the README gives inline, run after the blocks.
inline=("man -l doc/apply.1" "man apply" "cmake --install build" "dpkg -r apply")

failures=0
fail() {
  echo "FAILED: $1"
  failures=$((failures + 1))
}

answers=(Ann Example "Cedar Run BBS" "24 hours" 120 45 "Some BBS 1.0" SYSOP secret 555-0100 555-0199
         "1 Main Street" "Springfield, XX" 00000 42 Yes)
socket="readme$$"
pane_shows() { tmux -L "$socket" capture-pane -p -t readme | grep -q -F -- "$1"; }
wait_for() {
  local text=$1 seconds=$2
  for _ in $(seq $((seconds * 10))); do
    pane_shows "$text" && return 0
    sleep 0.1
  done
  return 1
}

# A command that starts the form, in an 80x25 tmux window: a key on the title
# screen, the file name and the sixteen answers; the letter lands in `folder`.
fill_in() {
  local command=$1 folder=$2
  # shellcheck disable=SC2086 # the folder may be a pattern (the door's runs)
  rm -f $folder/BOARD.APP "$work/status"
  tmux -L "$socket" new-session -d -s readme -x 80 -y 25 -c "$clone" \
    "$command; echo \$? >$work/status; sleep 600"
  if ! wait_for "Quorvane Application" 600; then
    fail "$command: no title screen"
  else
    tmux -L "$socket" send-keys -t readme x
    if ! wait_for "What Should I call the application file" 10; then
      fail "$command: no file-name prompt"
    else
      tmux -L "$socket" send-keys -t readme -l board.app
      tmux -L "$socket" send-keys -t readme Enter
      for answer in "${answers[@]}"; do
        tmux -L "$socket" send-keys -t readme -l "$answer"
        tmux -L "$socket" send-keys -t readme Enter
      done
      for _ in $(seq 100); do [ -s "$work/status" ] && break; sleep 0.1; done
      [ "$(cat "$work/status" 2>/dev/null)" = 0 ] || fail "$command: status $(cat "$work/status" 2>/dev/null)"
      compgen -G "$folder/BOARD.APP" >/dev/null || fail "$command: no letter in $folder"
      pane_shows "apply: letter written to BOARD.APP" || fail "$command: not told where the letter went"
    fi
  fi
  tmux -L "$socket" kill-server 2>/dev/null || true
}

run() {
  local command=$1
  echo "== $command"
  case "$command" in
    scripts/run.sh | build/apply/apply) fill_in "$command" "$clone" ;;
    "runuser -u apply-door -- /usr/local/bin/apply-door /srv/apply") fill_in "$command" "/srv/apply/*" ;;
    *)
      local status=0
      setsid --wait bash -c "$command" </dev/null >"$work/out" 2>&1 || status=$?
      if [ "$status" -ne 0 ]; then
        tail -n 30 "$work/out"
        fail "$command: status $status"
      fi
      ;;
  esac
}

# What a sysop reads first stays short.
lines=$(wc -l <"$readme")
[ "$lines" -lt 200 ] || fail "README.md has $lines lines, 200 or more"

for command in "${commands[@]}"; do run "$command"; done
# The door's set-up may be run again.
for command in "${commands[@]}"; do
  case "$command" in *apply-door*) [[ $command == runuser* ]] || run "$command" ;; esac
done

# What the package installed: the door script among its files, and every
# installed path that the manual names.
if dpkg -s apply >/dev/null 2>&1; then
  dpkg -L apply | grep -q -x /usr/share/doc/apply/examples/apply-door || fail "dpkg -L apply lacks the door script"
  for path in $(sed 's/\\-/-/g' doc/apply.1 | grep -o '/usr/\(share\|bin\)/[^ )]*' | sort -u); do
    [ -e "$path" ] || fail "the manual names $path, which is not there after the install"
  done
else
  fail "the README's commands installed no package"
fi
for command in "${inline[@]}"; do
  grep -q -F -- "\`$command\`" "$readme" || fail "the README no longer says \`$command\`"
  run "$command"
done

echo "${#commands[@]} blocks' commands and ${#inline[@]} inline ones run, $failures failed"
[ "$failures" -eq 0 ]
