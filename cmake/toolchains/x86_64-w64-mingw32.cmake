# Windows x86-64 with Debian's MinGW-w64 (the posix thread model, which has
# std::thread), run under Wine. Executables are linked statically, so they
# need no MinGW runtime DLLs beside them.
#
# Libraries built for the target (GMP, MPFR, GoogleTest) are found under
# CMAKE_FIND_ROOT_PATH: give their prefix with -DCMAKE_FIND_ROOT_PATH=<dir>.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZEMBRA_CROSS_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZEMBRA_CROSS_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZEMBRA_CROSS_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ZEMBRA_CROSS_TRIPLET}-windres)

list(APPEND CMAKE_FIND_ROOT_PATH /usr/${ZEMBRA_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Test programs and GoogleTest's discovery run under Wine.
find_program(ZEMBRA_WINE NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(ZEMBRA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZEMBRA_WINE})
endif()
