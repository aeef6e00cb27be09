#!/usr/bin/env bash
# Builds the Debian source package and the binary packages of a finished
# build (scripts/build-debs.sh --built-tree, into BUILD_DIR/packages, as
# `./quillon.sh package` does) and checks them as a distribution would:
# hardening-check on every ELF file of the package, lintian --pedantic on the
# source and binary packages, and desktop-file-validate and appstreamcli on
# the desktop entry and metainfo as packaged. Every remark is printed,
# info-level ones too; docs/packaging.md lists those that remain and why.
# Fails on any lintian error or warning, any missing hardening feature and
# any validator complaint.
#   scripts/check-package.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"

"$here/scripts/build-debs.sh" --built-tree "$build" "$build/packages" >/dev/null
debs=("$build"/packages/quillon_*.deb)
printf 'built %s\n' "$build"/packages/*.dsc "$build"/packages/*.deb

echo "== lintian"
lintian --display-info --pedantic --fail-on error,warning "$build"/packages/*.dsc "$build"/packages/*.changes

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "${debs[0]}" "$unpacked"
echo "== hardening-check"
# Control-flow protection only where dpkg-buildflags gives it (not Debian 12).
check_options=()
DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS | grep -q -- -fcf-protection \
    || check_options+=(--nocfprotection)
find "$unpacked" -type f -exec sh -c 'head -c4 "$1" | grep -q "^.ELF"' sh {} \; -print0 |
    xargs -0 hardening-check "${check_options[@]}"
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
