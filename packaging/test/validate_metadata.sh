#!/usr/bin/env bash
# Validates the desktop entry and the AppStream metainfo as built: any remark
# of desktop-file-validate, or any warning or error of appstreamcli, fails.
# (docs/packaging.md keeps the list of remarks that are accepted, and why.)
#
#   validate_metadata.sh DESKTOP_ENTRY METAINFO
# Exits 77 (skipped) with the reason when a validator is missing.
set -euo pipefail
desktop=$1
metainfo=$2

command -v desktop-file-validate >/dev/null || { echo "SKIPPED: desktop-file-validate is missing (install desktop-file-utils)"; exit 77; }
command -v appstreamcli >/dev/null || { echo "SKIPPED: appstreamcli is missing (install appstream)"; exit 77; }

remarks=$(desktop-file-validate "$desktop" 2>&1) || { echo "$remarks"; exit 1; }
if [ -n "$remarks" ]; then
    echo "$remarks"
    exit 1
fi
echo "desktop-file-validate: $(basename "$desktop") clean"
appstreamcli validate --no-net --explain "$metainfo"
