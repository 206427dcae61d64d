# Cross-compiling for 64-bit Windows with Debian's mingw-w64 toolchain, as
# the preset "windows" does (cmake --preset windows, in build-windows/).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_mingw_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_mingw_triple}-gcc)
set(CMAKE_CXX_COMPILER ${_mingw_triple}-g++)
set(CMAKE_RC_COMPILER ${_mingw_triple}-windres)

# Headers and libraries come from the toolchain's own tree, programs from
# the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${_mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
