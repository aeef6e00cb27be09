#!/usr/bin/env bash
# Builds the Debian packages of this build, unpacks them with dpkg-deb into a
# temporary root, and runs the unpacked programs from there: so the package
# holds what an installed Quillon needs, and the program finds its private
# engine from where the package puts it, not from the build.
#
#   package_test.sh CPACK CPACK_CONFIG ENGINE_PROBE ENGINE_LIBDIR
#
# Exits 77 (skipped) with the reason when a tool it needs is missing.
set -euo pipefail

cpack=$1
cpack_config=$2
probe=$3
engine_libdir=$4   # relative to the prefix, e.g. lib/x86_64-linux-gnu/quillon

skip() {
    echo "SKIPPED: $*"
    exit 77
}
fail() {
    echo "FAILED: $*" >&2
    exit 1
}

for tool in dpkg-deb dpkg-shlibdeps; do
    command -v "$tool" >/dev/null || skip "$tool is missing (install dpkg-dev)"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root

# cpack normally first runs the build's preinstall step, which walks every
# target of the build to bring it up to date; this test runs after the build,
# so it names a generator without that step and packages what the build holds.
if ! "$cpack" -G DEB --config "$cpack_config" -B "$work/out" -D CPACK_CMAKE_GENERATOR=Ninja \
    >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    fail "cpack could not build the packages"
fi
shopt -s nullglob
debs=("$work"/out/quillon_*.deb)
dev_debs=("$work"/out/quillon-dev_*.deb)
[ ${#debs[@]} -eq 1 ] && [ ${#dev_debs[@]} -eq 1 ] || fail "expected quillon_*.deb and quillon-dev_*.deb, got: $(ls "$work/out")"
dpkg-deb -x "${debs[0]}" "$root"
dpkg-deb -x "${dev_debs[0]}" "$root"

# What the packages hold.
for file in \
    usr/bin/quillon \
    "usr/$engine_libdir/libpurgelib.so" \
    usr/share/man/man1/quillon.1.gz \
    usr/share/doc/quillon/copyright \
    usr/share/doc/quillon/changelog.gz \
    usr/share/icons/hicolor/scalable/apps/quillon.svg \
    usr/share/icons/hicolor/48x48/apps/quillon.png \
    usr/share/kio/servicemenus/quillon-purge.desktop \
    usr/share/file-manager/actions/quillon-purge.desktop \
    usr/share/bash-completion/completions/quillon \
    usr/share/zsh/vendor-completions/_quillon \
    usr/include/purgelib/purgelib.h \
    usr/share/doc/quillon-dev/copyright; do
    [ -f "$root/$file" ] || fail "the packages lack /$file"
done
desktop=("$root"/usr/share/applications/*.desktop)
metainfo=("$root"/usr/share/metainfo/*.metainfo.xml)
mapfile -t pc < <(find "$root/usr/lib" -name purgelib.pc)
[ ${#desktop[@]} -eq 1 ] && [ ${#metainfo[@]} -eq 1 ] && [ ${#pc[@]} -eq 1 ] \
    || fail "expected one desktop entry, one metainfo file and one purgelib.pc"
grep -qx 'Exec=quillon %F' "${desktop[0]}" || fail "the desktop entry does not start quillon %F"
[ ! -e "$root/usr/bin/libpurgelib.so" ] || fail "the engine lies on the program folder"
if [ -e "$root/usr/bin/quillon-scrambler" ]; then
    [ -f "$root/usr/share/man/man1/quillon-scrambler.1.gz" ] || fail "quillon-scrambler has no manual page"
fi
depends=$(dpkg-deb -f "${debs[0]}" Depends)
case $depends in
    *libqt6widgets6*) ;;
    *) fail "Depends was not computed from the binaries: $depends" ;;
esac
grep -q "^libdir=\${prefix}/$engine_libdir\$" "${pc[0]}" || fail "purgelib.pc does not name the engine's folder"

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
version=$(dpkg-deb -f "${debs[0]}" Version)
terminal=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/quillon")
"${terminal[@]}" --version | grep -qx "quillon ${version%%-*}" || fail "quillon --version does not say ${version%%-*}"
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
