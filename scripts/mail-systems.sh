#!/bin/sh
# Unpacks the Debian packages of Exim, Sendmail and OpenSMTPD, which judge
# in the tests how each would deliver the aliases files Quillet writes,
# into ${QUILLET_MAIL_SYSTEMS:-/var/cache/quillet-test/mail-systems}, a
# folder each (apt-get download, dpkg -x). They are never installed: each
# would replace Postfix. The libraries they load are installed when
# missing. Quick when every package is there already.
set -eu
dir=${QUILLET_MAIL_SYSTEMS:-/var/cache/quillet-test/mail-systems}
# Exim needs libidn12, Sendmail libwrap0 and, for its configuration, m4
# and sendmail-cf; OpenSMTPD's makemap is in its own package.
packages="exim4-daemon-light libidn12 sendmail-bin sendmail-cf libwrap0 m4 opensmtpd"
missing=""
for p in $packages; do
    [ -d "$dir/$p" ] || missing="$missing $p"
done
[ -n "$missing" ] || exit 0

if [ "$(id -u)" -ne 0 ]; then
    SUDO=sudo
else
    SUDO=
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# As root, apt-get warns that its own user can't write here; harmless.
apt-get download $missing 2>/dev/null || { $SUDO apt-get update && apt-get download $missing; }

libraries=""
$SUDO mkdir -p "$dir"
for p in $missing; do
    deb=$(ls "$p"_*.deb)
    mkdir -p x && dpkg -x "$deb" "x/$p"
    # A package counts as there once it is whole.
    $SUDO rm -rf "$dir/$p.new"
    $SUDO mv "x/$p" "$dir/$p.new"
    $SUDO mv "$dir/$p.new" "$dir/$p"
    # Its libraries: each dependency's first choice, without its version.
    for d in $(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/|.*//; s/(.*)//; s/ //g'); do
        case " $packages " in *" $d "*) continue ;; esac
        case $d in lib* | zlib*)
            dpkg-query -W -f='${Status}' "$d" 2>/dev/null | grep -q "install ok installed" || libraries="$libraries $d" ;;
        esac
    done
done
if [ -n "$libraries" ]; then
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $libraries
fi
echo "mail systems unpacked in $dir:$missing"
