#!/usr/bin/env bash
# Builds Quillon's Debian source package and its binary packages (quillon
# and quillon-dbgsym) from packaging/debian, the way a distribution would:
# the upstream tree becomes quillon_<version>.orig.tar.xz, packaging/debian
# becomes the source package's debian/, and dpkg-buildpackage builds the
# binary packages in the unpacked source package.
#
#   scripts/build-debs.sh [--built-tree BUILD_DIR] OUT_DIR
#
# With --built-tree the binary packages are made from that finished build
# (QUILLON_BUILT_TREE in debian/rules) instead of compiling everything again;
# every other step is the same. Without it, the source package is compiled
# and tested from scratch (dh_auto_build, dh_auto_test).
# OUT_DIR receives the .dsc, the tarballs, the .deb files, .buildinfo and
# .changes; earlier packages there are removed first.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

built_tree=""
if [ "${1:-}" = "--built-tree" ]; then
    built_tree="$(cd "$2" && pwd)"
    shift 2
fi
[ $# -eq 1 ] || { echo "usage: $0 [--built-tree BUILD_DIR] OUT_DIR" >&2; exit 2; }
mkdir -p "$1"
out="$(cd "$1" && pwd)"

changelog="$here/packaging/debian/changelog"
source_name=$(dpkg-parsechangelog -l "$changelog" -S Source)
version=$(dpkg-parsechangelog -l "$changelog" -S Version)
upstream=${version%-*}
epoch=$(dpkg-parsechangelog -l "$changelog" -S Timestamp)
project_version=$(sed -n 's/^project(Quillon VERSION \([^ ]*\) .*/\1/p' "$here/CMakeLists.txt")
if [ "$upstream" != "$project_version" ]; then
    echo "packaging/debian/changelog is at $version, but CMakeLists.txt at $project_version: add a changelog entry" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/$source_name-$upstream

# The upstream tarball holds what the checkout holds: the files git knows and
# new ones it does not ignore, or, outside git, everything but build folders.
list_sources() {
    if git -C "$here" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git -C "$here" ls-files -z --cached --others --exclude-standard |
            while IFS= read -r -d '' f; do [ -e "$here/$f" ] && printf '%s\0' "$f"; done
    else
        (cd "$here" && find . -mindepth 1 \( -name .git -o -path './build*' \) -prune -o \( -type f -printf '%P\0' \))
    fi
}
orig="$work/${source_name}_$upstream.orig.tar.xz"
list_sources | LC_ALL=C sort -z |
    tar -C "$here" --null --no-recursion -T - --transform "s,^,$source_name-$upstream/,S" \
        --mtime="@$epoch" --owner=0 --group=0 --numeric-owner -cJf "$orig"
tar -C "$work" -xf "$orig"

rm -rf "$tree/debian"
cp -r "$here/packaging/debian" "$tree/debian"
(cd "$work" && dpkg-source --build "$source_name-$upstream") >"$work/source.log" 2>&1 \
    || { cat "$work/source.log" >&2; echo "dpkg-source could not build the source package" >&2; exit 1; }

# Built in the unpacked source package, as a build daemon would.
rm -rf "$tree"
(cd "$work" && dpkg-source --extract "${source_name}_$version.dsc" "$source_name-$upstream") >>"$work/source.log" 2>&1
cd "$tree"
if [ -n "$built_tree" ]; then
    QUILLON_BUILT_TREE="$built_tree" dpkg-buildpackage -b -us -uc
else
    DEB_BUILD_OPTIONS="parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage -b -us -uc
fi

shopt -s nullglob
rm -f "$out/${source_name}"_* "$out/${source_name}"-dbgsym_*
cp "$work"/*.dsc "$work"/*.tar.* "$work"/*.deb "$work"/*.buildinfo "$work"/*.changes "$out/"
printf '%s\n' "$out"/*.dsc "$out"/*.deb
