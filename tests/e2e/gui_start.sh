#!/bin/sh
# The program under a real X server: the title window, then the main window; a second start
# ends at once without a window; SIGTERM ends the program through its normal close.
set -eu
exe=$1
out=$2

if [ -z "${MERIDOSA_IN_XVFB:-}" ]; then
    command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed"; exit 1; }
    MERIDOSA_IN_XVFB=1 exec xvfb-run -a -s '-screen 0 1280x1024x24' "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/run" MERIDOSA_HOME="$work/home"
mkdir -m 700 "$XDG_RUNTIME_DIR" "$MERIDOSA_HOME"
unset QT_QPA_PLATFORM

windows() { xwininfo -root -tree | grep -c "\"$1\"" || true; }
wait_for() {
    i=0
    while [ "$(windows "$1")" -eq 0 ]; do
        i=$((i + 1))
        [ $i -le 200 ] || { echo "no window \"$1\""; exit 1; }
        sleep 0.1
    done
}

"$exe" &
first=$!
wait_for "Printer Customization for VK-M260"
sleep 0.5
xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > "$out/meridosa-start.png"

# A second start ends silently and leaves the running one alone.
timeout 10 "$exe"
[ "$(windows "Printer Customization for VK-M260")" -eq 1 ] || { echo "second window"; exit 1; }
kill -0 "$first"

kill -TERM "$first"
wait "$first"
echo "main window shown, second start ended, screenshot in $out/meridosa-start.png"
