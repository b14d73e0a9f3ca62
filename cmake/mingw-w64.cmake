# Cross-building for 64-bit Windows with Debian's mingw-w64 (the -posix
# compilers, whose std::thread the toolkit and the engine rely on).
# TALLYHASH_WIN_PREFIX: the folder holding the static wxWidgets, libpng and
# Crypto++ built by scripts/windows/build.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TALLYHASH_WIN_HOST x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${TALLYHASH_WIN_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TALLYHASH_WIN_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${TALLYHASH_WIN_HOST}-windres)
set(CMAKE_AR ${TALLYHASH_WIN_HOST}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${TALLYHASH_WIN_HOST}-ranlib CACHE FILEPATH "")

if(NOT TALLYHASH_WIN_PREFIX AND DEFINED ENV{TALLYHASH_WIN_PREFIX})
  set(TALLYHASH_WIN_PREFIX $ENV{TALLYHASH_WIN_PREFIX})
endif()
# Try-compile projects see these too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TALLYHASH_WIN_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${TALLYHASH_WIN_HOST} ${TALLYHASH_WIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(TALLYHASH_WIN_PREFIX)
  # The static wxWidgets is found through its own wx-config, Crypto++ through
  # the .pc file written beside it; never the machine's Linux libraries.
  set(wxWidgets_CONFIG_EXECUTABLE ${TALLYHASH_WIN_PREFIX}/bin/wx-config CACHE FILEPATH "")
  set(ENV{PKG_CONFIG_LIBDIR} ${TALLYHASH_WIN_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()

# One executable with no DLL beyond the system's.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
