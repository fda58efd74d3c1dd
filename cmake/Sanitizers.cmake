# Sanitizer and fuzzing instrumentation for every target of the build, set by the presets asan,
# tsan and fuzz:
#
#   TALLYROOT_SANITIZE  the -fsanitize list (address,undefined or thread). Every finding ends
#                       the process: undefined behaviour is never merely reported and skipped.
#   TALLYROOT_FUZZ      compiles every target with libFuzzer's coverage instrumentation and
#                       builds the fuzz targets of tests/fuzz, which add libFuzzer's own main.

if(TALLYROOT_SANITIZE)
  add_compile_options(-fsanitize=${TALLYROOT_SANITIZE} -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${TALLYROOT_SANITIZE})
endif()

if(TALLYROOT_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TALLYROOT_FUZZ needs clang (libFuzzer); use the preset fuzz")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link
    -fsanitize-coverage-ignorelist=${CMAKE_CURRENT_LIST_DIR}/fuzz-coverage-ignorelist.txt)
endif()
