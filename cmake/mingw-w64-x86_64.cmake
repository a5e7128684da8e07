# Cross build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64).
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# The posix threads flavour of the compiler has the whole of <thread> and
# <mutex>; everything, its threads library and the C++ run-time included, is
# linked statically, so each .exe runs on a bare Windows (or Wine) as it is.
# Tests run under Wine: CTest and gtest_discover_tests start every test
# program through CMAKE_CROSSCOMPILING_EMULATOR.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PLANORA_MINGW_TRIPLE x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${PLANORA_MINGW_TRIPLE}-gcc-posix ${PLANORA_MINGW_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${PLANORA_MINGW_TRIPLE}-g++-posix ${PLANORA_MINGW_TRIPLE}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${PLANORA_MINGW_TRIPLE}-windres REQUIRED)

# Headers, libraries and packages come from the MinGW sysroot only, never
# from the build machine; programs (the emulator, localedef) from the machine.
set(CMAKE_FIND_ROOT_PATH /usr/${PLANORA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

find_program(PLANORA_WINE NAMES wine wine64)
if(PLANORA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PLANORA_WINE})
endif()
