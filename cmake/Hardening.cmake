# Optimised builds are built the way Debian builds its packages: with the
# flags `dpkg-buildflags` gives for hardening=+all (stack protector,
# _FORTIFY_SOURCE, format checks, full RELRO and immediate binding; PIE is
# the compiler's default there). So the programs and the engine that
# `./quillon.sh build` leaves are the ones the packages ship, and the tests
# run on them. Without dpkg-buildflags the same set is written out below.
#
# The build type keeps choosing the optimisation level and debug info; only
# the other flags are taken. Flags the caller already chose win: under
# dpkg-buildpackage, debhelper hands the whole set to CMake in CFLAGS and
# CXXFLAGS, and nothing is added a second time. Debug builds (_FORTIFY_SOURCE
# needs optimisation) and sanitizer builds (which replace the checked libc
# functions themselves) are left as they are.
option(QUILLON_HARDENING "Build optimised builds with Debian's hardening flags" ON)

# Whether this build has the flags (ours or the caller's): the package test
# builds packages only from such a build.
set(QUILLON_HARDENED OFF)

set(quillon_hardened_types Release RelWithDebInfo MinSizeRel)
if(NOT QUILLON_HARDENING)
  message(STATUS "Hardening: off (QUILLON_HARDENING)")
  return()
endif()
if(QUILLON_SANITIZE)
  message(STATUS "Hardening: off in a sanitizer build")
  return()
endif()
if(NOT CMAKE_BUILD_TYPE IN_LIST quillon_hardened_types)
  message(STATUS "Hardening: off in a ${CMAKE_BUILD_TYPE} build (it needs optimisation)")
  return()
endif()
string(TOUPPER "${CMAKE_BUILD_TYPE}" quillon_build_type)
if("${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${quillon_build_type}}" MATCHES "-fstack-protector|_FORTIFY_SOURCE")
  message(STATUS "Hardening: the caller's flags (${CMAKE_CXX_FLAGS})")
  set(QUILLON_HARDENED ON)
  return()
endif()

find_program(DPKG_BUILDFLAGS_EXECUTABLE dpkg-buildflags)
mark_as_advanced(DPKG_BUILDFLAGS_EXECUTABLE)

# quillon_buildflags(<VAR> <flag>...) reads dpkg-buildflags' value of each
# flag variable into one list, without the optimisation level and -g.
function(quillon_buildflags out)
  set(flags)
  foreach(name ${ARGN})
    # Run from the source folder: its reproducible-build prefix map names it.
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
        ${DPKG_BUILDFLAGS_EXECUTABLE} --get ${name}
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
      OUTPUT_VARIABLE value
      OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${name} failed (${status})")
    endif()
    separate_arguments(value UNIX_COMMAND "${value}")
    list(APPEND flags ${value})
  endforeach()
  list(FILTER flags EXCLUDE REGEX "^-O.?$|^-g$")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

if(DPKG_BUILDFLAGS_EXECUTABLE)
  quillon_buildflags(quillon_cflags CPPFLAGS CFLAGS)
  quillon_buildflags(quillon_cxxflags CPPFLAGS CXXFLAGS)
  quillon_buildflags(quillon_ldflags LDFLAGS)
  set(quillon_flags_from "dpkg-buildflags")
else()
  # What Debian 12's dpkg-buildflags gives for hardening=+all.
  set(quillon_cxxflags
    -ffile-prefix-map=${CMAKE_SOURCE_DIR}=.
    -fstack-protector-strong -Wformat -Werror=format-security
    -Wdate-time -D_FORTIFY_SOURCE=2)
  set(quillon_cflags ${quillon_cxxflags})
  set(quillon_ldflags -Wl,-z,relro -Wl,-z,now)
  set(quillon_flags_from "built-in set (no dpkg-buildflags)")
  # Debian's compiler links PIE by default; elsewhere ask for it.
  include(CheckPIESupported)
  check_pie_supported()
endif()

add_compile_options(
  "$<$<COMPILE_LANGUAGE:C>:${quillon_cflags}>"
  "$<$<COMPILE_LANGUAGE:CXX>:${quillon_cxxflags}>")
add_link_options(${quillon_ldflags})
set(QUILLON_HARDENED ON)
list(JOIN quillon_cxxflags " " quillon_shown)
list(JOIN quillon_ldflags " " quillon_ldshown)
message(STATUS "Hardening: ${quillon_flags_from}: ${quillon_shown} | ${quillon_ldshown}")
