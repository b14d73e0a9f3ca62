# BLAKE3 for the engine: the system's libblake3 where pkg-config finds one;
# else its authors' C implementation, compiled from the sources Debian ships
# with the crate (librust-blake3-dev, the crate's c/ folder), with the
# assembly of each SIMD path (SSE2, SSE4.1, AVX2, AVX-512, chosen at run time)
# for x86-64 Unix or GNU Windows. Defines the target tallyhash_blake3.
if(NOT WIN32)
  pkg_check_modules(LIBBLAKE3 QUIET IMPORTED_TARGET libblake3)
endif()
if(LIBBLAKE3_FOUND)
  add_library(tallyhash_blake3 INTERFACE)
  target_link_libraries(tallyhash_blake3 INTERFACE PkgConfig::LIBBLAKE3)
  message(STATUS "BLAKE3: the system's libblake3 ${LIBBLAKE3_VERSION}")
  return()
endif()

if(NOT TALLYHASH_BLAKE3_SOURCE_DIR)
  # The newest crate version installed.
  file(GLOB _tallyhash_blake3_dirs LIST_DIRECTORIES true /usr/share/cargo/registry/blake3-*/c)
  list(SORT _tallyhash_blake3_dirs COMPARE NATURAL ORDER DESCENDING)
  list(GET _tallyhash_blake3_dirs 0 _tallyhash_blake3_dir)
  set(TALLYHASH_BLAKE3_SOURCE_DIR ${_tallyhash_blake3_dir} CACHE PATH "BLAKE3's C sources (the crate's c/ folder)")
endif()
if(NOT EXISTS ${TALLYHASH_BLAKE3_SOURCE_DIR}/blake3.c)
  message(FATAL_ERROR "BLAKE3's C sources not found: install librust-blake3-dev (scripts/packages.txt) "
                      "or set TALLYHASH_BLAKE3_SOURCE_DIR")
endif()

enable_language(C)
set(_b3 ${TALLYHASH_BLAKE3_SOURCE_DIR})
set(_tallyhash_blake3_sources ${_b3}/blake3.c ${_b3}/blake3_dispatch.c ${_b3}/blake3_portable.c)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$" AND (UNIX OR MINGW))
  enable_language(ASM)
  if(WIN32)
    set(_tallyhash_blake3_flavour windows_gnu)
  else()
    set(_tallyhash_blake3_flavour unix)
  endif()
  foreach(_path sse2 sse41 avx2 avx512)
    list(APPEND _tallyhash_blake3_sources ${_b3}/blake3_${_path}_x86-64_${_tallyhash_blake3_flavour}.S)
  endforeach()
  set(_tallyhash_blake3_definitions "")
else()
  # Elsewhere the portable code alone: the intrinsics files would need flags
  # per processor.
  set(_tallyhash_blake3_definitions BLAKE3_NO_SSE2 BLAKE3_NO_SSE41 BLAKE3_NO_AVX2 BLAKE3_NO_AVX512 BLAKE3_USE_NEON=0)
endif()
add_library(tallyhash_blake3 STATIC ${_tallyhash_blake3_sources})
target_include_directories(tallyhash_blake3 SYSTEM PUBLIC ${_b3})
target_compile_definitions(tallyhash_blake3 PRIVATE ${_tallyhash_blake3_definitions})
set_target_properties(tallyhash_blake3 PROPERTIES POSITION_INDEPENDENT_CODE ON)
message(STATUS "BLAKE3: built from ${_b3}")
