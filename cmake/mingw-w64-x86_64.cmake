# Cross-builds quarvelo.exe for 64-bit Windows with Debian's mingw-w64
# (package g++-mingw-w64-x86-64-posix: the posix thread model, which the
# static C++ runtime needs).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
# The target, for tools that parse the sources as clang would (clang-tidy).
set(QUARVELO_TRIPLETTA x86_64-w64-mingw32)

# Libraries and headers come from the target's tree only; programs (wine, the
# build tools) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
