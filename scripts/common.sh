# Shared by scripts/demo and scripts/test: Debian packages and the build.
set -eu

top=$(cd "$(dirname "$0")/.." && pwd)
# MERIDOSA_BUILD_DIR chooses another build folder.
build="${MERIDOSA_BUILD_DIR:-$top/build}"

# Packages the program needs to build and run.
base_packages="cmake ninja-build g++ qt6-base-dev qt6-serialport-dev qt6-qpa-plugins \
libqt6test6 fonts-ipafont-mincho fonts-dejavu-core libcups2-dev zlib1g-dev xfonts-base \
libzint-dev libzxing-dev"
# What the print-queue test adds: a cupsd of its own with raw queues (gziptoany).
cups_packages="cups-daemon cups-client cups-core-drivers"
# What the fleet tests add: Debian's JSON Schema validator and Ansible's engine alone
# (tests/fleet): the collection needs nothing of the community collections.
fleet_packages="python3-jsonschema ansible-core"
# What the fuzz targets add: clang with libFuzzer and the sanitizers' runtimes.
fuzz_packages="clang libclang-rt-14-dev"
# What the package check adds: lintian, and file and binutils for cpack's stripping and
# dependencies.
package_check_packages="lintian file binutils dpkg-dev"

# Installs the Debian packages of "$@" that are missing. apt-get needs root: as another user
# it goes through sudo.
install_packages() {
    missing=""
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" ||
            missing="$missing $p"
    done
    [ -n "$missing" ] || return 0
    echo "Installing Debian packages:$missing"
    if [ "$(id -u)" -eq 0 ]; then
        as_root=""
    elif command -v sudo >/dev/null; then
        as_root="sudo"
    else
        echo "These packages are missing and installing them needs root:$missing" >&2
        exit 1
    fi
    $as_root apt-get update -q
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $as_root apt-get install -y -q --no-install-recommends $missing
}
