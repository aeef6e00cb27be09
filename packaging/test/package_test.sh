#!/usr/bin/env bash
# Builds the Debian source package and, from this finished build, its binary
# packages with the source package's own rules (scripts/build-debs.sh
# --built-tree), then checks them as Debian would and as a user would:
# hardening-check on every ELF file the package installs, lintian --pedantic
# with no error or warning, the files where they belong with their debug
# symbols in quillon-dbgsym, and the unpacked program run from a temporary
# root: the program finds its private engine from where the package puts it,
# not from the build.
#
#   package_test.sh SOURCE_DIR BUILD_DIR BUILD_KIND ENGINE_PROBE ENGINE_LIBDIR
#
# Exits 77 (skipped) with the reason when a tool it needs is missing or the
# build is not one that packages are made from.
set -euo pipefail

source_dir=$1
build_dir=$2
build_kind=$3
probe=$4
engine_libdir=$5   # relative to the prefix, e.g. lib/x86_64-linux-gnu/quillon

skip() {
    echo "SKIPPED: $*"
    exit 77
}
fail() {
    echo "FAILED: $*" >&2
    exit 1
}

[ "$build_kind" = hardened ] || skip "packages are made from optimised builds (./quillon.sh build), this is a $build_kind"
for tool in dpkg-buildpackage:dpkg-dev dpkg-shlibdeps:dpkg-dev dh:debhelper \
    hardening-check:devscripts lintian:lintian; do
    command -v "${tool%%:*}" >/dev/null || skip "${tool%%:*} is missing (install ${tool#*:})"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$work/out
root=$work/root

"$source_dir/scripts/build-debs.sh" --built-tree "$build_dir" "$out" >"$work/build.log" 2>&1 \
    || { cat "$work/build.log" >&2; fail "the packages could not be built"; }
shopt -s nullglob
dscs=("$out"/quillon_*.dsc)
changes=("$out"/quillon_*.changes)
debs=("$out"/quillon_*.deb)
dbgsyms=("$out"/quillon-dbgsym_*.deb)
all_debs=("$out"/*.deb)
[ ${#dscs[@]} -eq 1 ] && [ ${#changes[@]} -eq 1 ] && [ ${#debs[@]} -eq 1 ] && [ ${#dbgsyms[@]} -eq 1 ] \
    && [ ${#all_debs[@]} -eq 2 ] \
    || fail "expected the source package, quillon_*.deb and quillon-dbgsym_*.deb, got: $(ls "$out")"
dpkg-deb -x "${debs[0]}" "$root"
dpkg-deb -x "${dbgsyms[0]}" "$work/dbgsym"

# What the package holds, and what it must not: the engine is private, and
# quillon-scrambler is a tool for the program's developers.
for file in \
    usr/bin/quillon \
    "usr/$engine_libdir/libpurgelib.so" \
    usr/share/man/man1/quillon.1.gz \
    usr/share/doc/quillon/copyright \
    usr/share/doc/quillon/changelog.Debian.gz \
    usr/share/icons/hicolor/scalable/apps/quillon.svg \
    usr/share/icons/hicolor/48x48/apps/quillon.png \
    usr/share/kio/servicemenus/quillon-purge.desktop \
    usr/share/file-manager/actions/quillon-purge.desktop \
    usr/share/bash-completion/completions/quillon \
    usr/share/zsh/vendor-completions/_quillon; do
    [ -f "$root/$file" ] || fail "the package lacks /$file"
done
unwanted=$(cd "$root" && find . \( -name 'quillon-scrambler*' -o -path ./usr/include -o -name '*.pc' \
    -o -path ./usr/bin/libpurgelib.so \) -printf '/%P\n')
[ -z "$unwanted" ] || fail "the package holds $unwanted"
desktop=("$root"/usr/share/applications/*.desktop)
metainfo=("$root"/usr/share/metainfo/*.metainfo.xml)
[ ${#desktop[@]} -eq 1 ] && [ ${#metainfo[@]} -eq 1 ] || fail "expected one desktop entry and one metainfo file"
grep -qx 'Exec=quillon %F' "${desktop[0]}" || fail "the desktop entry does not start quillon %F"
depends=$(dpkg-deb -f "${debs[0]}" Depends)
case $depends in
    *libqt6widgets6*) ;;
    *) fail "Depends was not computed from the binaries: $depends" ;;
esac
version=$(dpkg-deb -f "${debs[0]}" Version)
case $version in
    *-*) ;;
    *) fail "the version $version has no Debian revision" ;;
esac
homepage=$(dpkg-deb -f "${debs[0]}" Homepage)
grep -qF "<url type=\"homepage\">$homepage</url>" "${metainfo[0]}" \
    || fail "debian/control's Homepage $homepage is not the metainfo's home page"

# Every ELF file: Debian's hardening, and its debug symbols in quillon-dbgsym.
# Control-flow protection is asked of the binaries where dpkg-buildflags
# gives it (-fcf-protection, dpkg 1.22 and later on amd64); Debian 12's does not.
check_options=()
DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS | grep -q -- -fcf-protection \
    || check_options+=(--nocfprotection)
elves=0
while IFS= read -r -d '' file; do
    [ "$(head -c4 "$file" | od -An -tx1 | tr -d ' ')" = 7f454c46 ] || continue
    elves=$((elves + 1))
    echo "== hardening-check /${file#"$root"/}"
    hardening-check "${check_options[@]}" "$file" || fail "hardening-check: /${file#"$root"/} lacks a hardening feature"
    build_id=$(readelf -n "$file" | sed -n 's/^ *Build ID: *//p')
    [ -n "$build_id" ] && [ -f "$work/dbgsym/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug" ] \
        || fail "quillon-dbgsym has no debug symbols for /${file#"$root"/}"
done < <(find "$root" -type f -print0)
[ "$elves" -ge 2 ] || fail "expected quillon and the engine among the package's ELF files, found $elves"

echo "== lintian --pedantic"
lintian --pedantic --display-info --fail-on error,warning "${dscs[0]}" "${changes[0]}" \
    || fail "lintian found errors or warnings (above)"

# Where the program finds its engine: the probe binds it through the same
# code as quillon, from the unpacked program folder.
engine=$(realpath "$root/usr/$engine_libdir/libpurgelib.so")
cp "$probe" "$root/usr/bin/"
loaded=$("$root/usr/bin/$(basename "$probe")") || fail "the engine could not be loaded from the unpacked package"
rm "$root/usr/bin/$(basename "$probe")"
[ "$loaded" = "$engine" ] || fail "the engine was loaded from $loaded, not from $engine"
echo "engine loaded from the private folder: ${loaded#"$root"}"

# The unpacked program on the terminal, with no display at all: its version,
# a listing, and a purge, which loads the engine from the private folder.
terminal=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/quillon")
"${terminal[@]}" --version | grep -qx "quillon ${version%-*}" || fail "quillon --version does not say ${version%-*}"
tree=$work/tree
mkdir -p "$tree/sub"
printf 'one' >"$tree/a.txt"
printf 'two' >"$tree/sub/b.txt"
"${terminal[@]}" --list --subfolders "$tree" >"$work/list.log" 2>&1 || { cat "$work/list.log" >&2; fail "quillon --list failed"; }
grep -qx 'a.txt (3 bytes)   ' "$work/list.log" || { cat "$work/list.log" >&2; fail "quillon --list did not list a.txt"; }
"${terminal[@]}" --purge --yes --subfolders "$tree" </dev/null >"$work/purge.log" 2>&1 \
    || { cat "$work/purge.log" >&2; fail "quillon --purge failed"; }
[ ! -e "$tree/a.txt" ] && [ ! -e "$tree/sub/b.txt" ] || fail "the unpacked quillon --purge left its files"
echo "the unpacked quillon lists and purges on the terminal"

# The unpacked program's window. Starts it and waits for the main window;
# the loader's trace shows that its RUNPATH names the private folder.
command -v xvfb-run >/dev/null || skip "xvfb-run is missing (install xvfb): the package's files and engine were checked, the window start was not"
command -v xwininfo >/dev/null || skip "xwininfo is missing (install x11-utils): the package's files and engine were checked, the window start was not"
mkdir -p "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
export QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 1280x1024x24" bash "$(dirname "${BASH_SOURCE[0]}")/start_window.sh" \
    "$root/usr/bin/quillon" "$work/ld" >"$work/window.log" 2>&1 || { cat "$work/window.log" >&2; fail "the unpacked quillon did not show its main window"; }
cat "$work/window.log"
private_folder=$(realpath "$root/usr/$engine_libdir")
runpath_reaches=""
while IFS= read -r folder; do
    [ "$(realpath -m "$folder")" = "$private_folder" ] && runpath_reaches=yes
done < <(grep -h "RUNPATH from file" "$work"/ld.* | sed 's/.*search path=//; s/[[:space:]]*(RUNPATH.*//' | tr ':' '\n')
[ -n "$runpath_reaches" ] || fail "the loader did not search $private_folder through quillon's RUNPATH"
echo "quillon's RUNPATH reaches ${private_folder#"$root"}"
