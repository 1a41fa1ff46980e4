#!/bin/sh
# The README's first command under a real X server: it builds MERIDOSA and the emulator (in
# the build folder given as $1), starts the emulator and MERIDOSA; the title window and then the
# main window appear, with COM1 open on the emulator's pseudo-terminal. A second start ends at
# once without a window; SIGTERM ends the program through its normal close and the emulator
# with it.
set -eu
demo_build=$1

if [ -z "${MERIDOSA_IN_XVFB:-}" ]; then
    command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed"; exit 1; }
    MERIDOSA_IN_XVFB=1 exec xvfb-run -a -s '-screen 0 1280x1024x24' "$0" "$@"
fi

top=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/run" MERIDOSA_BUILD_DIR="$demo_build"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

windows() { xwininfo -root -tree | grep -c "\"$1\"" || true; }
# Waits up to $2 tenths of a second for a window titled $1 while the demo runs.
wait_for() {
    i=0
    while [ "$(windows "$1")" -eq 0 ]; do
        i=$((i + 1))
        if [ $i -gt "$2" ] || ! kill -0 "$demo" 2>/dev/null; then
            echo "no window \"$1\""
            cat "$work/demo.log"
            exit 1
        fi
        sleep 0.1
    done
}

"$top/scripts/demo" > "$work/demo.log" 2>&1 &
demo=$!
# The first run builds the program before it starts.
wait_for "MERIDOSA" 6000
wait_for "Printer Customization for VK-M260" 200
# The emulator's paper beside it.
wait_for "VK-M260 emulator: paper" 200
sleep 0.5
xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > "$demo_build/meridosa-start.png"

# MERIDOSA holds the emulator's device open: COM1 leads to it.
app=$(pgrep -P "$demo" -x meridosa)
printer=$(readlink "$demo_build/demo-home/ttyVKM260")
ls -l "/proc/$app/fd" | grep -q " $printer\$" || { echo "COM1 is not open on $printer"; exit 1; }
sim=$(pgrep -P "$demo" -x vkm260-sim)

# A second start ends silently and leaves the running one alone.
timeout 10 "$demo_build/bin/meridosa"
[ "$(windows "Printer Customization for VK-M260")" -eq 1 ] || { echo "second window"; exit 1; }
kill -0 "$demo"

kill -TERM "$demo"
wait "$demo"
if kill -0 "$sim" 2>/dev/null || [ -e "$demo_build/demo-home/ttyVKM260" ]; then
    echo "the emulator is still running"
    exit 1
fi
echo "main window and the paper window shown on COM1 = $printer, second start ended," \
    "emulator stopped;" \
    "screenshot in $demo_build/meridosa-start.png"
