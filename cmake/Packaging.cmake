# The Debian packages, made by `cpack -G DEB` (or the `package` target) from
# the install rules: `quillon` (the programs, the private engine, desktop
# integration, manual pages) and `quillon-dev` (the engine's header and
# pkg-config file). Included after every target exists, so it can name them;
# the install layout itself is cmake/InstallLayout.cmake.

set(QUILLON_MAINTAINER "The Quillon developers <quillon@example.org>"
  CACHE STRING "Maintainer field of the Debian packages")
set(QUILLON_HOMEPAGE "https://quillon.example.org/"
  CACHE STRING "Home page named by the packages and the AppStream metainfo, ending with /")

# The installed program finds the engine relative to its own folder; the
# place is decided here, with the rest of the layout.
if(TARGET quillon_run)
  target_compile_definitions(quillon_run PRIVATE
    QUILLON_ENGINE_DIR_FROM_BINDIR="${QUILLON_ENGINE_DIR_FROM_BINDIR}")
endif()

# The shipped binaries resolve every symbol at start and keep their
# relocations read-only afterwards, as Debian's hardening asks.
foreach(shipped quillon quillon-scrambler purgelib)
  if(TARGET ${shipped})
    target_link_options(${shipped} PRIVATE LINKER:-z,relro LINKER:-z,now)
  endif()
endforeach()

add_subdirectory(${PROJECT_SOURCE_DIR}/packaging ${PROJECT_BINARY_DIR}/packaging)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillon)
set(CPACK_PACKAGE_VENDOR "The Quillon developers")
set(CPACK_PACKAGE_CONTACT "${QUILLON_MAINTAINER}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QUILLON_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME quillon)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
"file shredder: overwrites files beyond recovery, then deletes them
Quillon destroys the contents of files before it deletes them. Pick one
file, or the files of a folder that match a file specification (optionally
in all subfolders), choose how thoroughly to overwrite them, list what would
be touched, and purge: every file is overwritten in place, pass after pass,
every block forced to the disk, then deleted, with a report line per file.

Overwriting in place cannot reach copies that the storage keeps elsewhere:
copy-on-write file systems such as btrfs, snapshots, backups, and blocks
that an SSD's controller has moved.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME quillon-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "quillon (= ${CPACK_PACKAGE_VERSION})")
set(CPACK_DEBIAN_DEV_DESCRIPTION
"file shredder: C interface of Quillon's overwrite engine
The header purgelib.h and a pkg-config file (purgelib) for programs that
call the overwrite engine of Quillon, libpurgelib.so, which the quillon
package installs in its private library folder.")

include(CPack)
