# What the packages need from the build: the home page named by the AppStream
# metainfo, the engine's place compiled into the program, the link flags of
# the shipped binaries, and the files of packaging/. The Debian packages
# themselves are made by the source package in packaging/debian from these
# install rules (scripts/build-debs.sh, `./quillon.sh package`); the install
# layout is cmake/InstallLayout.cmake.

set(QUILLON_HOMEPAGE "https://quillon.example.org/"
  CACHE STRING "Home page named by the AppStream metainfo, ending with /; packaging/debian/control names it too")

# The installed program finds the engine relative to its own folder; the
# place is decided here, with the rest of the layout.
if(TARGET quillon_run)
  target_compile_definitions(quillon_run PRIVATE
    QUILLON_ENGINE_DIR_FROM_BINDIR="${QUILLON_ENGINE_DIR_FROM_BINDIR}")
endif()

# The shipped binaries resolve every symbol at start and keep their
# relocations read-only afterwards, as Debian's hardening asks; optimised
# builds get this and the rest of Debian's flags from cmake/Hardening.cmake,
# debug builds at least this.
foreach(shipped quillon purgelib)
  if(TARGET ${shipped})
    target_link_options(${shipped} PRIVATE LINKER:-z,relro LINKER:-z,now)
  endif()
endforeach()

add_subdirectory(${PROJECT_SOURCE_DIR}/packaging ${PROJECT_BINARY_DIR}/packaging)
