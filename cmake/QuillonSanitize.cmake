# Sanitizer builds, for running the tests under them by hand or in a job of
# their own: configure a separate build folder with
#   -DQUILLON_SANITIZE=address   AddressSanitizer with UndefinedBehaviorSanitizer
#   -DQUILLON_SANITIZE=thread    ThreadSanitizer
# Every target of the build gets the flags. Without the option (the default)
# the build is unchanged. A finding stops the test that made it: undefined
# behaviour is not merely reported and passed over.
set(QUILLON_SANITIZE "" CACHE STRING "Sanitizer build: address (ASan + UBSan), thread (TSan), or empty for none")
set_property(CACHE QUILLON_SANITIZE PROPERTY STRINGS "" address thread)

if(QUILLON_SANITIZE STREQUAL "address")
  set(quillon_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined)
elseif(QUILLON_SANITIZE STREQUAL "thread")
  set(quillon_sanitize_flags -fsanitize=thread)
elseif(NOT QUILLON_SANITIZE STREQUAL "")
  message(FATAL_ERROR "QUILLON_SANITIZE must be address, thread or empty, not '${QUILLON_SANITIZE}'")
endif()

if(quillon_sanitize_flags)
  add_compile_options(${quillon_sanitize_flags} -fno-omit-frame-pointer)
  add_link_options(${quillon_sanitize_flags})
  message(STATUS "Sanitizers: ${QUILLON_SANITIZE} (${quillon_sanitize_flags})")
endif()
