#!/bin/sh
# Installs what a fresh Debian 12 machine lacks to build and test Quillet
# (libzip, libxml2 and libxlsxwriter read and write workbooks).
# Quick when everything is already there. Further packages may be named as
# arguments. Quillet builds against Qt 6; Qt 5.15 stays for the second
# build CI runs. Postfix is there so that its postalias can judge the
# aliases files the tests write; it is installed without any mail service
# set up. Qt's translation tools (qt6-tools-dev, qttools5-dev) build the
# translations; the test of the German translation runs under a German
# locale, made here when missing. dpkg-dev computes the package's
# dependencies, man-db and desktop-file-utils check the installed package.
# Exim, Sendmail and OpenSMTPD judge the aliases files too: mail-systems.sh
# unpacks them beside Postfix without installing them; iproute2 gives
# OpenSMTPD's private network its loopback.
set -eu

packages="cmake g++ make pkg-config libicu-dev qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-l10n-tools
    qtbase5-dev qtbase5-dev-tools qttools5-dev libzip-dev libxlsxwriter-dev libxml2-dev postfix iproute2 dpkg-dev
    man-db desktop-file-utils locales $*"
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done

if [ "$(id -u)" -ne 0 ]; then
    SUDO=sudo
else
    SUDO=
fi
if [ -n "$missing" ]; then
    case " $missing " in
    *" postfix "*)
        # Without this answer the package would ask how to deliver mail
        # and set up a mail server.
        echo "postfix postfix/main_mailer_type select No configuration" | $SUDO debconf-set-selections
        ;;
    esac
    $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
fi
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
    $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

"$(dirname "$0")/mail-systems.sh"
