#!/bin/sh
# Sets up, builds against Qt 6 (in build) and makes the Debian package
# build/quillet_VERSION_ARCH.deb, its dependencies read off the linked
# libraries. With --check (as CI runs it, as root or through sudo), then
# checks it as Debian's tools do: lintian (no error or warning),
# appstreamcli on its metainfo and desktop-file-validate on its desktop
# entry; installs it, has systemd-analyze verify its units, checks the
# installed program, man page and completion, converts the example table
# with it, and removes the package again.
set -eu
cd "$(dirname "$0")/.."
check=
[ "${1:-}" = "--check" ] && check=yes
scripts/setup.sh ${check:+lintian appstream systemd}
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUILLET_QT_MAJOR=6 >/dev/null
cmake --build build --target quillet -j "$(nproc)" >/dev/null
(cd build && cpack -G DEB >/dev/null)
deb=$(ls -t build/quillet_*.deb | head -n 1)
echo "$deb"
[ -n "$check" ] || exit 0

if [ "$(id -u)" -ne 0 ]; then
    SUDO=sudo
else
    SUDO=
fi
dpkg-deb --field "$deb" Depends
# Every tag, also those below a warning, is shown; errors and warnings
# fail the check.
lintian --display-level ">=info" --fail-on error,warning "$deb"
echo "lintian: no error or warning"
contents=$(mktemp -d)
trap 'rm -r "$contents"' EXIT
dpkg-deb --extract "$deb" "$contents"
appstreamcli validate --no-net "$contents"/usr/share/metainfo/*.metainfo.xml
desktop-file-validate "$contents/usr/share/applications/quillet.desktop"

DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "./$deb" >/dev/null
trap 'rm -r "$contents"; $SUDO dpkg --purge quillet >/dev/null' EXIT
# The installed program, whatever else is on the path.
PATH=/usr/sbin:/usr/bin:/sbin:/bin
test "$(command -v quillet)" = /usr/bin/quillet
quillet --version
man -w quillet
test -f /usr/share/icons/hicolor/scalable/apps/quillet.svg
test -f /usr/share/quillet/translations/quillet_de.qm
# The units as shipped, and as an instance for a table.
units=/usr/lib/systemd/system
work=$(mktemp -d)
trap 'rm -r "$contents" "$work"; $SUDO dpkg --purge quillet >/dev/null' EXIT
cp examples/staff.csv "$work"
instance=$(systemd-escape --path "$work/staff.csv")
systemd-analyze verify "$units/quillet@.service" "$units/quillet@.path" "$units/quillet@.timer" \
    "$units/quillet@$instance.service" "$units/quillet@$instance.path" "$units/quillet@$instance.timer"
# The units ship disabled.
test "$(systemctl is-enabled "quillet@$instance.path" 2>/dev/null || true)" != enabled
bash -c '. /usr/share/bash-completion/completions/quillet && complete -p quillet'
(cd "$work" && quillet -r staff.csv -w -x)
# Below the five lines of the header, the lines the tests expect.
tail -n +6 "$work/aliases" | cmp - tests/expected/staff.aliases
echo "package check passed: $deb"
