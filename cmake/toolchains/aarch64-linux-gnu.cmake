# AArch64 Linux with Debian's cross compiler, run under qemu-user.
#
# At run time the programs load the arm64 libraries of Debian's multiarch
# packages (libc6:arm64 and the rest come with libmpfr-dev:arm64), found by
# qemu-aarch64 at their usual places. Pointing qemu at the cross compiler's
# root instead (-L /usr/aarch64-linux-gnu) works too, except that qemu 7.2
# then hangs in fork(), which the command-line tests call.
#
# Libraries built for the target (GoogleTest) are found under
# CMAKE_FIND_ROOT_PATH: give their prefix with -DCMAKE_FIND_ROOT_PATH=<dir>.
# GMP and MPFR come from Debian's multiarch packages (libmpfr-dev:arm64).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(ZEMBRA_CROSS_TRIPLET aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${ZEMBRA_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${ZEMBRA_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${ZEMBRA_CROSS_TRIPLET})

# The cross compiler's own root, then the multiarch directories of the
# system root (/usr/lib/aarch64-linux-gnu, /usr/include/aarch64-linux-gnu).
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${ZEMBRA_CROSS_TRIPLET} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs and GoogleTest's discovery run under qemu-user.
find_program(ZEMBRA_QEMU NAMES qemu-${CMAKE_SYSTEM_PROCESSOR})
if(ZEMBRA_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZEMBRA_QEMU})
endif()
