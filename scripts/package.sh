#!/usr/bin/env bash
# Builds the program in the Release build (build-release/, which
# `APPLY_RELEASE=ON scripts/test.sh` also tests), installs it into a staging
# folder, builds the Debian package, checks that it holds every file the
# manual names, and checks it with lintian: no error and no warning.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" dpkg-dev lintian
build="$root/build-release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target apply

staging="$build/staging"
rm -rf "$staging"
DESTDIR="$staging" cmake --install "$build" >/dev/null
prefix="$staging/usr/local"
for file in bin/apply share/man/man1/apply.1.gz share/doc/apply/copyright share/doc/apply/changelog.gz \
            share/doc/apply/README.md share/doc/apply/doors.md share/doc/apply/examples/apply-door \
            share/doc/apply/examples/systemd/apply-form.socket share/doc/apply/examples/systemd/apply-form@.service; do
  [ -f "$prefix/$file" ] || { echo "cmake --install left out $file" >&2; exit 1; }
done
echo "installed into $staging: $("$prefix/bin/apply" --version | head -n 1)"

cmake --build "$build" --target package >/dev/null
deb=$(ls "$build"/apply_*.deb)
# Every file of the package that the manual names is in it.
contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
for path in $(sed 's/\\-/-/g' "$root/doc/apply.1" | grep -o '/usr/\(share\|bin\)/[^ )]*' | sort -u); do
  grep -qx -- "$path" <<<"$contents" || { echo "the manual names $path, which the package lacks" >&2; exit 1; }
done
lintian --fail-on error,warning --pedantic --display-info --show-overrides "$deb"
echo "lintian: no error and no warning on $(basename "$deb")"
