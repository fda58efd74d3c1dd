# Cross-compiles the Windows x86-64 program with Debian's mingw-w64 (the posix thread model,
# which std::thread needs) and runs what it builds under Wine.
#
#   cmake --preset windows
#   cmake -S . -B build/win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TALLYROOT_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TALLYROOT_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TALLYROOT_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TALLYROOT_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TALLYROOT_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static: otherwise every program needs the compiler's runtime DLLs beside it and, without
# them, dies at start without a word. -municode: every program of this build starts at wmain
# and receives its arguments as UTF-16.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -municode")
# The compiler checks link a test program with `main`, which -municode cannot link; they
# build a static library instead, which checks the compiler just as well.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# ctest and the test discovery run the programs through Wine, in a prefix of the build tree.
set(CMAKE_CROSSCOMPILING_EMULATOR
  /usr/bin/env WINEDEBUG=-all WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix
  /bin/sh ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
