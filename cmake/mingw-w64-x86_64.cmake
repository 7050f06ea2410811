# Cross build of the Windows console program with MinGW-w64 (64-bit).
#
#   cmake -S . -B build-win -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DMORVAD_TESTS=OFF
#   ninja -C build-win morvad
#
# Made for Debian's g++-mingw-w64-x86-64; either thread flavour works, the
# program starts no threads. Set MINGW_TRIPLET to use another prefix (for
# example a toolchain under a different name).
#
# libgcc, libstdc++ and winpthread are linked statically, so morvad.exe needs
# nothing but the system's C runtime and runs under Wine as it is.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

if(NOT MINGW_TRIPLET)
  set(MINGW_TRIPLET x86_64-w64-mingw32)
endif()

find_program(MINGW_CXX NAMES ${MINGW_TRIPLET}-g++ ${MINGW_TRIPLET}-g++-posix ${MINGW_TRIPLET}-g++-win32)
find_program(MINGW_CC NAMES ${MINGW_TRIPLET}-gcc ${MINGW_TRIPLET}-gcc-posix ${MINGW_TRIPLET}-gcc-win32)
if(NOT MINGW_CXX)
  message(FATAL_ERROR "${MINGW_TRIPLET}-g++ not found (Debian: apt-get install g++-mingw-w64-x86-64)")
endif()
set(CMAKE_CXX_COMPILER "${MINGW_CXX}")
if(MINGW_CC)
  set(CMAKE_C_COMPILER "${MINGW_CC}")
endif()
find_program(CMAKE_RC_COMPILER NAMES ${MINGW_TRIPLET}-windres)

# Look for libraries and headers of the target only, for programs on the host.
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Lets CMake run the built programs (try_run, test discovery) through Wine.
find_program(MINGW_WINE NAMES wine wine64)
if(MINGW_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${MINGW_WINE}")
endif()
