#!/usr/bin/env bash
# One entry point for people and CI:
#   ./quillon.sh run    install what is missing, build, start quillon
#   ./quillon.sh test   install what is missing, build, run every test
#   ./quillon.sh build  install what is missing and build
#   ./quillon.sh package  install what is missing, build, and make the Debian
#                         source package and the .deb files of this build in
#                         ./build/packages (scripts/build-debs.sh)
# The build lands in ./build (override with QUILLON_BUILD_DIR).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${QUILLON_BUILD_DIR:-$here/build}"

build_all() {
  "$here/scripts/install-deps.sh"
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j2
}

case "${1:-}" in
  build)
    build_all
    ;;
  test)
    build_all
    cd "$build"
    ctest --output-on-failure -j2 --timeout 900
    ;;
  package)
    build_all
    "$here/scripts/build-debs.sh" --built-tree "$build" "$build/packages"
    ;;
  run)
    build_all
    shift
    exec "$build/bin/quillon" "$@"
    ;;
  *)
    echo "usage: $0 run|test|build|package" >&2
    exit 2
    ;;
esac
