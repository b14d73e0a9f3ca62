# Cross-building for 64-bit Windows with Debian's mingw-w64 (the -posix
# compilers, whose std::thread the toolkit and the engine rely on).
# TALLYHASH_WIN_PREFIX: the folders (a list) holding the static libraries
# built by scripts/windows/build.sh: wxWidgets, libpng and Crypto++ in one,
# libdeflate, OpenSSL's libcrypto, libgcrypt, and libsodium with librnp in
# others. In the environment, the folders may also be separated by ':'.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TALLYHASH_WIN_HOST x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${TALLYHASH_WIN_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TALLYHASH_WIN_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${TALLYHASH_WIN_HOST}-windres)
set(CMAKE_AR ${TALLYHASH_WIN_HOST}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${TALLYHASH_WIN_HOST}-ranlib CACHE FILEPATH "")

if(NOT TALLYHASH_WIN_PREFIX AND DEFINED ENV{TALLYHASH_WIN_PREFIX})
  string(REPLACE ":" ";" TALLYHASH_WIN_PREFIX "$ENV{TALLYHASH_WIN_PREFIX}")
endif()
# Try-compile projects see these too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TALLYHASH_WIN_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${TALLYHASH_WIN_HOST} ${TALLYHASH_WIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(TALLYHASH_WIN_PREFIX)
  # The static wxWidgets is found through its own wx-config, the other
  # libraries through the .pc files of all the folders; never the machine's
  # Linux libraries.
  # (This file runs in the project's own scope: its names must not clash.)
  foreach(_tallyhash_dir IN LISTS TALLYHASH_WIN_PREFIX)
    if(EXISTS ${_tallyhash_dir}/bin/wx-config)
      set(wxWidgets_CONFIG_EXECUTABLE ${_tallyhash_dir}/bin/wx-config CACHE FILEPATH "")
      break()
    endif()
  endforeach()
  list(TRANSFORM TALLYHASH_WIN_PREFIX APPEND /lib/pkgconfig OUTPUT_VARIABLE _tallyhash_pc_dirs)
  list(JOIN _tallyhash_pc_dirs ":" _tallyhash_pc_dirs)
  set(ENV{PKG_CONFIG_LIBDIR} "${_tallyhash_pc_dirs}")
  unset(_tallyhash_dir)
  unset(_tallyhash_pc_dirs)
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()

# One executable with no DLL beyond the system's.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
