# Where an installed Quillon puts its files. The programs go to the usual
# bindir; the engine is private to them, so it lives in a folder of its own
# under the multiarch library folder (Debian's rule for private libraries)
# rather than on the system's library search path. The programs reach that
# folder relative to their own (RUNPATH, and the engine's dlopen path), so an
# unpacked or relocated tree works as well as /usr.
include(GNUInstallDirs)

# GNUInstallDirs picks the multiarch libdir only for a /usr prefix at
# configure time, while the packages install a build into /usr whatever its prefix
# was; so the private folder names the architecture itself.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(QUILLON_ARCH_LIBDIR "lib/${CMAKE_LIBRARY_ARCHITECTURE}")
else()
  set(QUILLON_ARCH_LIBDIR "lib")
endif()
set(QUILLON_ENGINE_LIBDIR "${QUILLON_ARCH_LIBDIR}/quillon")
file(RELATIVE_PATH QUILLON_ENGINE_DIR_FROM_BINDIR
  "/${CMAKE_INSTALL_BINDIR}" "/${QUILLON_ENGINE_LIBDIR}")

set(CMAKE_INSTALL_RPATH "$ORIGIN/${QUILLON_ENGINE_DIR_FROM_BINDIR}")
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)

# AppStream component id and the desktop entry's file name (rDNS of the home
# page). The program tells it to the window system too, which on Wayland
# finds the entry's icon and name by it.
set(QUILLON_APP_ID "org.example.quillon" CACHE STRING
  "AppStream component id, also the desktop entry's file name; rDNS of the home page")

