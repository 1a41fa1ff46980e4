#!/bin/sh
# The Debian package as a fresh system gets it: built with cpack, checked by lintian (no errors,
# no warnings) and for its declared dependencies, unpacked into a scratch root, and the programs
# started from the installed paths.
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

# What Debian's policy asks, as lintian sees it.
if ! lintian --fail-on error,warning "$deb" > "$work/lintian.txt" 2>&1; then
    cat "$work/lintian.txt"
    fail "lintian found errors or warnings"
fi
# The debug information is in a package of its own, not in this one.
ls "$work"/out/meridosa-dbgsym_*.ddeb > /dev/null 2>&1 || fail "no meridosa-dbgsym package"
dpkg-deb -c "$deb" | grep -q '/usr/lib/debug/' && fail "debug information in the package"

root="$work/root"
dpkg-deb -x "$deb" "$root"
# The program folder: the package's private folder, where the vkm260-sim link leads.
program=$(dirname "$(readlink "$root/usr/bin/vkm260-sim")")
program=usr/${program#../}
case "$program" in
usr/lib/*/meridosa | usr/lib/meridosa) ;;
*) fail "program folder $program" ;;
esac
files="$program/meridosa $program/meridosa-cli $program/vkm260-sim
usr/bin/meridosa usr/bin/meridosa-cli usr/bin/vkm260-sim usr/share/applications/meridosa.desktop
usr/share/icons/hicolor/scalable/apps/meridosa.svg usr/share/doc/meridosa/copyright
usr/share/doc/meridosa/changelog.gz"
for page in meridosa meridosa-cli vkm260-sim; do
    files="$files usr/share/man/man1/$page.1.gz"
done
if [ "$with_mcastlink" = 1 ]; then
    files="$files $program/libmcastlink.so"
fi
for file in $files; do
    [ -e "$root/$file" ] || fail "$file is not installed"
done
for binary in "$program/meridosa" "$program/meridosa-cli" "$program/vkm260-sim"; do
    file -L "$root/$binary" | grep -q ', stripped' || fail "$binary is not stripped"
done
grep -q '^Exec=meridosa$' "$root/usr/share/applications/meridosa.desktop" || fail "desktop entry"
zcat "$root/usr/share/man/man1/meridosa-cli.1.gz" | grep -q '^\.TH MERIDOSA-CLI 1' ||
    fail "manual page"
zcat "$root/usr/share/man/man1/meridosa-cli.1.gz" | grep -q 'management set-code' ||
    fail "manual page lacks the commands"
zcat "$root/usr/share/man/man1/vkm260-sim.1.gz" | grep -q '^\.TH VKM260-SIM 1' ||
    fail "manual page of vkm260-sim"
zcat "$root/usr/share/man/man1/vkm260-sim.1.gz" | grep -q 'state' ||
    fail "manual page of vkm260-sim lacks the options"
zcat "$root/usr/share/man/man1/meridosa.1.gz" | grep -q '^\.TH MERIDOSA 1' ||
    fail "manual page of meridosa"

# Started from the installed path, with a home of its own: the starter makes the user's
# program folder and the program answers.
HOME="$work/home" "$root/usr/bin/meridosa-cli" --help > "$work/help.txt" || fail "meridosa-cli --help"
grep -q 'assist ITEM' "$work/help.txt" || fail "meridosa-cli --help says too little"
[ -d "$work/home/.local/share/meridosa/NVBI" ] || fail "no user program folder"
"$root/usr/bin/vkm260-sim" --help > /dev/null || fail "vkm260-sim --help"
# Each program names its version, the meridosa window without a display.
version=$(dpkg-deb -f "$deb" Version)
for program in meridosa meridosa-cli vkm260-sim; do
    said=$(HOME="$work/home" QT_QPA_PLATFORM= DISPLAY= "$root/usr/bin/$program" --version) ||
        fail "$program --version"
    [ "$said" = "$program $version" ] || fail "$program --version says \"$said\""
done
echo "package: $(basename "$deb") installs and starts"
