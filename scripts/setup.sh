#!/bin/sh
# Installs what a fresh Debian 12 machine lacks to build and test Quillet.
# Quick when everything is already there. Further packages may be named as
# arguments.
set -eu

packages="cmake g++ make qtbase5-dev qtbase5-dev-tools $*"
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done

if [ -n "$missing" ]; then
    if [ "$(id -u)" -ne 0 ]; then
        SUDO=sudo
    else
        SUDO=
    fi
    $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
fi
