#!/usr/bin/env bash
# scripts/run.sh on a copy of the tree: a build that succeeds prints nothing
# (only the program's own output follows) and needs neither libvterm nor
# GoogleTest, one that fails shows the compiler's message on standard error and
# exits 1; and what run.sh and test.sh ask to install.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tar -C "$root" --exclude='./build' --exclude='./build-*' --exclude=./.git -cf - . | tar -C "$work" -xf -
version=$(sed -n 's/^project(apply VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
checks=0
failures=0
check() {
  checks=$((checks + 1))
  if [ "$2" != "$3" ]; then
    echo "FAILED: $1"
    echo "  expected: $(printf '%q' "$3")"
    echo "  got:      $(printf '%q' "$2")"
    failures=$((failures + 1))
  fi
}

status=0
"$work/scripts/run.sh" --version >"$work/out" 2>"$work/err" </dev/null || status=$?
check "a good build: exit status" "$status" 0
check "a good build: standard output is the program's alone" "$(head -n 1 "$work/out")" "apply $version"
check "a good build: nothing on standard error" "$(cat "$work/err")" ""

check "a good build: CMake never looked for libvterm or GoogleTest" \
  "$(grep -c -i -E '^(VTERM|GTEST)' "$work/build/CMakeCache.txt" || true)" 0

# What each script asks for where nothing is installed and the user is not root.
mkdir "$work/shims"
printf '#!/bin/sh\nexit 1\n' >"$work/shims/dpkg-query"
printf '#!/bin/sh\necho 1000\n' >"$work/shims/id"
chmod +x "$work/shims/dpkg-query" "$work/shims/id"
for script in run test; do
  status=0
  PATH="$work/shims:$PATH" "$work/scripts/$script.sh" >"$work/out" 2>"$work/err" </dev/null || status=$?
  check "$script.sh with nothing installed: exit status" "$status" 1
  asked=$(sed -n 's/^  apt-get install -y //p' "$work/err")
  check "$script.sh with nothing installed: the command to run as root" "$(grep -c . <<<"$asked")" 1
  check "$script.sh asks for the build's packages" \
    "$(tr ' ' '\n' <<<"$asked" | grep -c -x -E 'cmake|ninja-build|g\+\+|pkg-config|libncurses-dev')" 5
  wanted=$([ "$script" = test ] && echo 2 || echo 0)
  check "$script.sh asks for the tests' libraries only for the tests" \
    "$(tr ' ' '\n' <<<"$asked" | grep -c -x -E 'libvterm-dev|libgtest-dev')" "$wanted"
done

echo '#error the build is broken here' >>"$work/apply/main.cpp"
status=0
"$work/scripts/run.sh" --version >"$work/out" 2>"$work/err" </dev/null || status=$?
check "a broken build: exit status" "$status" 1
check "a broken build: nothing on standard output" "$(cat "$work/out")" ""
check "a broken build: the compiler's message on standard error" \
  "$(grep -c 'error: #error the build is broken here' "$work/err")" 1

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
