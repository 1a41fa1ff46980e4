#!/bin/sh
# The Debian package as a fresh system gets it: built with cpack, checked for its declared
# dependencies, unpacked into a scratch root, and meridosa-cli started from the installed path.
# Arguments: the build folder; 1 when libmcastlink.so is built.
set -eu
build=$1
with_mcastlink=${2:-0}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! (cd "$build" && cpack -G DEB -B "$work/out") > "$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    exit 1
fi
deb=$(ls "$work"/out/meridosa_*.deb)
fail() {
    echo "package: $*" >&2
    exit 1
}
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "Depends lacks Qt: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -f "$deb" Depends | grep -q 'libqt6serialport6' || fail "Depends lacks Qt SerialPort"
dpkg-deb -f "$deb" Depends | grep -q 'qt6-qpa-plugins' || fail "Depends lacks the platform plugins"
dpkg-deb -f "$deb" Recommends | grep -q 'fonts-ipafont-mincho' || fail "no Japanese font recommended"

root="$work/root"
dpkg-deb -x "$deb" "$root"
files="usr/lib/meridosa/meridosa usr/lib/meridosa/meridosa-cli usr/lib/meridosa/vkm260-sim
usr/bin/meridosa usr/bin/meridosa-cli usr/bin/vkm260-sim usr/share/applications/meridosa.desktop
usr/share/icons/hicolor/scalable/apps/meridosa.svg usr/share/man/man1/meridosa-cli.1.gz"
if [ "$with_mcastlink" = 1 ]; then
    files="$files usr/lib/meridosa/libmcastlink.so"
fi
for file in $files; do
    [ -e "$root/$file" ] || fail "$file is not installed"
done
grep -q '^Exec=meridosa$' "$root/usr/share/applications/meridosa.desktop" || fail "desktop entry"
zcat "$root/usr/share/man/man1/meridosa-cli.1.gz" | grep -q '^\.TH MERIDOSA-CLI 1' ||
    fail "manual page"
zcat "$root/usr/share/man/man1/meridosa-cli.1.gz" | grep -q 'management set-code' ||
    fail "manual page lacks the commands"

# Started from the installed path, with a home of its own: the starter makes the user's
# program folder and the program answers.
HOME="$work/home" "$root/usr/bin/meridosa-cli" --help > "$work/help.txt" || fail "meridosa-cli --help"
grep -q 'assist ITEM' "$work/help.txt" || fail "meridosa-cli --help says too little"
[ -d "$work/home/.local/share/meridosa/NVBI" ] || fail "no user program folder"
"$root/usr/bin/vkm260-sim" --help > /dev/null || fail "vkm260-sim --help"
echo "package: $(basename "$deb") installs and starts"
