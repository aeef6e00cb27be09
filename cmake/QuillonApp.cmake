# quillon_app_library(<name> [DEPS <targets...>] [TEST_DEPS <targets...>])
# Every app folder is one static library of its *.cpp files; each *_test.cpp
# beside them is a Qt Test executable registered with CTest that links the
# library. A testing/ subfolder, when present, becomes <name>_testing: helpers
# that tests of this and later folders link, never the programs.
function(quillon_app_library name)
  cmake_parse_arguments(L "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  set(has_code ${sources})
  list(FILTER has_code INCLUDE REGEX "\\.cpp$")
  if(has_code)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/app)
    target_link_libraries(${name} PUBLIC ${L_DEPS})
  else()
    # Headers only so far: still a target, so that others can name it.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/app)
    target_link_libraries(${name} INTERFACE ${L_DEPS})
  endif()

  set(test_libs ${name})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/testing)
    file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/testing/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/testing/*.h)
    add_library(${name}_testing STATIC ${helpers})
    target_link_libraries(${name}_testing PUBLIC ${name} Qt6::Test)
    list(APPEND test_libs ${name}_testing)
  endif()

  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(test ${tests})
    get_filename_component(test_name ${test} NAME_WE)
    quillon_add_qt_test(${test_name} SOURCES ${test} LIBS ${test_libs} ${L_TEST_DEPS})
  endforeach()
endfunction()
