#!/bin/sh
# Takes the README's pictures of the window, under a virtual X server:
#   docs/window-loaded.png    the example table loaded and written
#   docs/window-warnings.png  a table with warnings
# Installs what it needs (Xvfb, ImageMagick, fonts) through setup.sh.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/setup.sh xvfb imagemagick fonts-dejavu-core
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target quillet -j "$(nproc)" >/dev/null

# A fixed folder, so that the pictures show the same paths on every run,
# and a home of its own, so that no remembered size or folder is used.
work=${TMPDIR:-/tmp}/quillet-shots
rm -rf "$work"
mkdir -p "$work/.home"
export HOME="$work/.home" XDG_CONFIG_HOME="$work/.home/.config" XDG_RUNTIME_DIR="$work/.home"
chmod 700 "$work/.home"

# Xvfb picks a free display and writes its number to the pipe.
exec 3>"$work/.display"
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp -noreset >"$work/.xvfb.log" 2>&1 &
xvfb=$!
quillet=""
cleanup() {
    [ -n "$quillet" ] && kill "$quillet" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 50); do
    [ -s "$work/.display" ] && break
    sleep 0.1
done
DISPLAY=:$(cat "$work/.display")
export DISPLAY

# shot TABLE PICTURE [OPTIONS]: opens the window on TABLE, waits for the
# load (and the write, with -w), and takes the window.
shot() {
    (cd "$work" && exec "$root/build/quillet" -r "$1" ${3:-}) >"$work/.quillet.log" 2>&1 &
    quillet=$!
    window=""
    for _ in $(seq 100); do
        window=$(xwininfo -name Quillet 2>/dev/null | awk '/Window id:/ { print $4 }') || true
        [ -n "$window" ] && break
        sleep 0.1
    done
    if [ -z "$window" ]; then
        echo "screenshots.sh: the window did not open; see $work/.quillet.log" >&2
        exit 1
    fi
    sleep 2
    import -window "$window" "$root/docs/$2"
    kill "$quillet"
    wait "$quillet" 2>/dev/null || true
    quillet=""
    echo "docs/$2"
}

cp examples/staff.csv "$work/staff.csv"
shot staff.csv window-loaded.png -w

cat >"$work/draft.csv" <<'TABLE'
C,Mail aliases of Example Ltd. (draft with mistakes)
R,admins,ann@example.org,bob@example.org
R,helpdesk,admins,carol@example.org

C,System accounts
A,postmaster,admins
A,root,admins
A
A,abuse,helpdesk,abuse-archive@example.org

C,Teams of the Zürich office
A,support,helpdesk
,A
A,zurich,jürgen.müller@example.org,helpdesk
TABLE
shot draft.csv window-warnings.png
