#!/usr/bin/env bash
# Builds the Release build (the CMake preset `release`, in build-release/,
# which `APPLY_RELEASE=ON scripts/test.sh` also tests), installs it into a
# staging folder, builds the Debian package, checks that it holds every file
# the manual names and every file the installed README links to, that apropos
# finds the manual by "BBS", and checks it with lintian: no error and no warning. It prints what failed and one
# summary line; the whole output is kept in build-release/package.log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" dpkg-dev lintian man-db libvterm-dev libgtest-dev
. "$root/scripts/quiet.sh"
build="$root/build-release"
cd "$root"
mkdir -p "$build"
log="$build/package.log"
: >"$log"
fail() {
  echo "scripts/package.sh: $1; the whole output is in ${log#"$root"/}" >&2
  exit 1
}

quiet "$log" cmake --preset release || fail "the configure step failed"
quiet "$log" cmake --build --preset release || fail "the build failed"
staging="$build/staging"
rm -rf "$staging"
quiet "$log" env DESTDIR="$staging" cmake --install "$build" || fail "cmake --install failed"
prefix="$staging/usr/local"
for file in bin/apply share/man/man1/apply.1.gz share/doc/apply/copyright share/doc/apply/changelog.gz \
            share/doc/apply/README.md share/doc/apply/doors.md share/doc/apply/examples/apply-door \
            share/doc/apply/examples/systemd/apply-form.socket share/doc/apply/examples/systemd/apply-form@.service; do
  [ -f "$prefix/$file" ] || fail "cmake --install left out $file"
done
# apropos finds the manual under what the program is for.
whatis=$(lexgrog "$prefix/share/man/man1/apply.1.gz")
for word in BBS bulletin; do
  grep -q -w "$word" <<<"$whatis" || fail "the manual's NAME line lacks \"$word\": $whatis"
done
# Each link of the installed README reaches a file installed beside it.
docs="$prefix/share/doc/apply"
for link in $(grep -o '](\([^)]*\))' "$docs/README.md" | sed 's/^](\(.*\))$/\1/' | grep -v '^[a-z]*:' | sort -u); do
  [ -f "$docs/$link" ] || fail "the installed README links to $link, which is not installed beside it"
done

quiet "$log" cmake --build --preset release --target package || fail "the package failed"
deb=$(ls "$build"/apply_*.deb)
# Every file of the package that the manual names is in it.
contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
for path in $(sed 's/\\-/-/g' "$root/doc/apply.1" | grep -o '/usr/\(share\|bin\)/[^ )]*' | sort -u); do
  grep -qx -- "$path" <<<"$contents" || fail "the manual names $path, which the package lacks"
done
quiet "$log" lintian --fail-on error,warning --pedantic --display-info --show-overrides "$deb" ||
  fail "lintian found an error or a warning"
echo "scripts/package.sh: ${deb#"$root"/} ($("$prefix/bin/apply" --version | head -n 1)), installed and" \
  "checked, lintian: no error and no warning; the whole output is in ${log#"$root"/}"
