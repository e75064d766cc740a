# What the ARM toolchain files share: Debian's cross compilers for the triple
# they name, programs linked statically (one file to copy to the board), and
# the target's libraries from Debian's packages of that architecture
# (libvterm-dev:arm64 and the like), found by pkg-config. Programs and tests
# run on this machine through the emulator the toolchain file names.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${ZEL_TARGET_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${ZEL_TARGET_TRIPLE}-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

set(CMAKE_FIND_ROOT_PATH /usr/${ZEL_TARGET_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_LIBRARY_ARCHITECTURE ${ZEL_TARGET_TRIPLE})
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${ZEL_TARGET_TRIPLE}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
