#!/bin/sh
# Takes the README's pictures of the window, under a virtual X server with
# a window manager, as a user sees them:
#   docs/window-start.png     the first start, before any load
#   docs/window-warnings.png  a table with warnings loaded: its aliases
#   docs/window-log.png       the same table's log
#   docs/window-aliases.png   the example table against an older aliases file
#   docs/window-confirm.png   "Make Aliases" asking before it removes aliases
#   docs/window-written.png   the example table loaded and written
# Installs what it needs (Xvfb, a window manager, ImageMagick, xdotool,
# fonts) through setup.sh.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/setup.sh xvfb openbox imagemagick xdotool x11-utils fonts-dejavu-core
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target quillet -j "$(nproc)" >/dev/null

# A fixed folder, so that the pictures show the same paths on every run.
work=${TMPDIR:-/tmp}/quillet-shots
rm -rf "$work"
mkdir -p "$work"

# Xvfb picks a free display and writes its number to the pipe.
exec 3>"$work/.display"
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp -noreset >"$work/.xvfb.log" 2>&1 &
xvfb=$!
wm=""
quillet=""
cleanup() {
    [ -n "$quillet" ] && kill "$quillet" 2>/dev/null || true
    [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 50); do
    [ -s "$work/.display" ] && break
    sleep 0.1
done
DISPLAY=:$(cat "$work/.display")
export DISPLAY
openbox >"$work/.openbox.log" 2>&1 &
wm=$!
sleep 1

# start [OPTIONS]: opens the window in $work with a home of its own (no
# remembered size, folder or table), and sets $window to it.
start() {
    rm -rf "$work/.home"
    mkdir -p "$work/.home"
    chmod 700 "$work/.home"
    (cd "$work" && HOME="$work/.home" XDG_CONFIG_HOME="$work/.home/.config" XDG_RUNTIME_DIR="$work/.home" \
        exec "$root/build/quillet" "$@") >"$work/.quillet.log" 2>&1 &
    quillet=$!
    window=$(timeout 10 xdotool search --sync --onlyvisible --class quillet | head -n 1) || true
    if [ -z "$window" ]; then
        echo "screenshots.sh: the window did not open; see $work/.quillet.log" >&2
        exit 1
    fi
    sleep 2
}

# keys KEYS...: typed into the window, then time to show what they did.
keys() {
    xdotool windowactivate --sync "$window" key --delay 200 "$@"
    sleep 2
}

# shot PICTURE: the window with its frame, and any dialog over it.
shot() {
    info=$(xwininfo -id "$window")
    x=$(echo "$info" | awk '/Absolute upper-left X:/ { print $4 }')
    y=$(echo "$info" | awk '/Absolute upper-left Y:/ { print $4 }')
    width=$(echo "$info" | awk '/Width:/ { print $2 }')
    height=$(echo "$info" | awk '/Height:/ { print $2 }')
    # left, right, top, bottom
    extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ' ')
    left=$(echo "$extents" | cut -d, -f1)
    right=$(echo "$extents" | cut -d, -f2)
    top=$(echo "$extents" | cut -d, -f3)
    bottom=$(echo "$extents" | cut -d, -f4)
    crop="$((width + ${left:-0} + ${right:-0}))x$((height + ${top:-0} + ${bottom:-0}))+$((x - ${left:-0}))+$((y - ${top:-0}))"
    import -window root -crop "$crop" +repage "$root/docs/$1"
    echo "docs/$1"
}

stop() {
    kill "$quillet"
    wait "$quillet" 2>/dev/null || true
    quillet=""
}

cp examples/staff.csv "$work/staff.csv"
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
A,Support,dave@example.org
TABLE

start
shot window-start.png
stop

start -r draft.csv
shot window-warnings.png
keys alt+g
shot window-log.png
stop

# An older aliases file with two aliases the table no longer has.
cat >"$work/aliases" <<'ALIASES'
postmaster:	ann@example.org
webmaster:	dave@example.org
oldteam:	erin@example.org, frank@example.org
ALIASES
start -r staff.csv
shot window-aliases.png
keys ctrl+s
shot window-confirm.png
keys Return
shot window-written.png
stop
