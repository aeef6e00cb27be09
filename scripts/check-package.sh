#!/usr/bin/env bash
# Builds the Debian packages from a finished build (into the build folder, as
# the package target does) and checks them as a distribution would: lintian
# on both packages, and desktop-file-validate and appstreamcli on the desktop
# entry and metainfo as packaged. Every remark is printed, info-level ones
# too; docs/packaging.md lists those that remain and why. Fails on any
# lintian error or warning and on any validator complaint.
#   scripts/check-package.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$build" >/dev/null
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
debs=("$build"/quillon_"$version"_*.deb "$build"/quillon-dev_"$version"_*.deb)
printf 'built %s\n' "${debs[@]}"

echo "== lintian"
lintian --display-info --pedantic --fail-on error,warning "${debs[@]}"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "${debs[0]}" "$unpacked"
echo "== desktop-file-validate"
for entry in "$unpacked"/usr/share/applications/*.desktop; do
    remarks=$(desktop-file-validate "$entry" 2>&1) || true
    if [ -n "$remarks" ]; then
        echo "$remarks"
        exit 1
    fi
    echo "${entry#"$unpacked"}: clean"
done
echo "== appstreamcli validate"
appstreamcli validate --no-net --pedantic --explain "$unpacked"/usr/share/metainfo/*.metainfo.xml
