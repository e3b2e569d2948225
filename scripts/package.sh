#!/bin/sh
# Sets up, builds against Qt 6 (in build) and makes the Debian package
# build/quillet_VERSION_ARCH.deb, its dependencies read off the linked
# libraries. With --check (as CI runs it, as root or through sudo), then
# installs it, checks the installed program, man page and desktop entry,
# converts the example table with it, and removes the package again.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUILLET_QT_MAJOR=6 >/dev/null
cmake --build build --target quillet -j "$(nproc)" >/dev/null
(cd build && cpack -G DEB >/dev/null)
deb=$(ls -t build/quillet_*.deb | head -n 1)
echo "$deb"
[ "${1:-}" = "--check" ] || exit 0

if [ "$(id -u)" -ne 0 ]; then
    SUDO=sudo
else
    SUDO=
fi
dpkg-deb --field "$deb" Depends
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "./$deb" >/dev/null
trap '$SUDO dpkg --purge quillet >/dev/null' EXIT
# The installed program, whatever else is on the path.
PATH=/usr/sbin:/usr/bin:/sbin:/bin
test "$(command -v quillet)" = /usr/bin/quillet
quillet --version
man -w quillet
desktop-file-validate /usr/share/applications/quillet.desktop
test -f /usr/share/icons/hicolor/scalable/apps/quillet.svg
work=$(mktemp -d)
cp examples/staff.csv "$work"
(cd "$work" && quillet -r staff.csv -w -x)
# Below the five lines of the header, the lines the tests expect.
tail -n +6 "$work/aliases" | cmp - tests/expected/staff.aliases
rm -r "$work"
echo "package check passed: $deb"
