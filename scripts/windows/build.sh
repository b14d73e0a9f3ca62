#!/usr/bin/env bash
# Builds Tallyhash for Windows on this Debian machine, in one command:
#   scripts/windows/build.sh [BUILD_DIR]        (default: build-win in the clone)
# 1. installs the cross tools listed in scripts/windows/packages.txt;
# 2. builds libpng, wxWidgets (Windows port), Crypto++, libdeflate, OpenSSL's
#    libcrypto, libgpg-error, libgcrypt, and for signed sums files bzip2,
#    json-c, libsodium and librnp (with zlib) as static libraries from Debian's
#    own source packages with mingw-w64, into a cache folder outside the clone
#    (one folder per group of libraries, keyed by their versions; reused when
#    present);
# 3. cross-builds tallyhash.exe, the console program tallyhash-cli.exe and the
#    console known-answer test program;
# 4. packages BUILD_DIR/dist/tallyhash-VERSION-win64.zip and an NSIS installer.
# TALLYHASH_WIN_CACHE overrides the cache folder; TALLYHASH_WIN_JOBS the
# number of parallel jobs (default 2); TALLYHASH_WIN_DEPS_ONLY=1 stops after
# step 2.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="$(realpath -m "${1:-$root/build-win}")"
jobs="${TALLYHASH_WIN_JOBS:-2}"
host=x86_64-w64-mingw32
# Bump a group's number when its recipe below changes, so that its old cache
# folder is not reused; the other groups keep theirs.
base_recipe=1     # libpng, wxWidgets, Crypto++
deflate_recipe=2
openssl_recipe=2
gcrypt_recipe=2   # libgpg-error and libgcrypt
signature_recipe=1   # zlib, bzip2, json-c, libsodium, librnp

say() { printf '== %s\n' "$*"; }
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

install_packages() {
  local missing=() pkg
  while read -r pkg; do
    [ -n "$pkg" ] || continue
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done < <(sed 's/#.*//' "$here/packages.txt")
  if [ ${#missing[@]} -gt 0 ]; then
    say "installing ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

# The version apt would install for a binary package, as its source version.
source_version() {
  apt-cache policy "$1" | awk '/Candidate:/ {print $2}' | sed -E 's/\+b[0-9]+$//'
}

# A cache folder's name: only characters that are safe in a path.
cache_key() { local k="$1"; echo "${k//[^A-Za-z0-9._+-]/_}"; }

install_packages

png_version="$(source_version libpng-dev)"
wx_version="$(source_version wx3.2-headers)"
cryptopp_version="$(source_version libcrypto++-dev)"
deflate_version="$(source_version libdeflate-dev)"
openssl_version="$(source_version libssl-dev)"
gpg_error_version="$(source_version libgpg-error-dev)"
gcrypt_version="$(source_version libgcrypt20-dev)"
zlib_version="$(source_version zlib1g-dev)"
bzip2_version="$(source_version libbz2-dev)"
json_c_version="$(source_version libjson-c-dev)"
sodium_version="$(source_version libsodium-dev)"
rnp_version="$(source_version librnp-dev)"
gcc_version="$($host-g++-posix -dumpfullversion)"
for v in "$png_version" "$wx_version" "$cryptopp_version" "$deflate_version" "$openssl_version" \
         "$gpg_error_version" "$gcrypt_version" "$zlib_version" "$bzip2_version" "$json_c_version" \
         "$sodium_version" "$rnp_version"; do
  [ -n "$v" ] && [ "$v" != "(none)" ] || { echo "apt knows no version of a needed source package" >&2; exit 1; }
done
key="$(cache_key "png-${png_version}_wx-${wx_version}_cryptopp-${cryptopp_version}_gcc-${gcc_version}_r${base_recipe}")"
deflate_key="$(cache_key "libdeflate-${deflate_version}_gcc-${gcc_version}_r${deflate_recipe}")"
openssl_key="$(cache_key "openssl-${openssl_version}_gcc-${gcc_version}_r${openssl_recipe}")"
gcrypt_key="$(cache_key "libgcrypt-${gcrypt_version}_gpg-error-${gpg_error_version}_gcc-${gcc_version}_r${gcrypt_recipe}")"
# librnp is compiled against the OpenSSL group and asks it which algorithms it
# has: that group's version and recipe are in its key.
signature_key="$(cache_key "rnp-${rnp_version}_sodium-${sodium_version}_json-c-${json_c_version}_bzip2-${bzip2_version}_zlib-${zlib_version}_openssl-${openssl_version}-r${openssl_recipe}_gcc-${gcc_version}_r${signature_recipe}")"

if [ -n "${TALLYHASH_WIN_CACHE:-}" ]; then
  cache="$TALLYHASH_WIN_CACHE"
elif [ "$(id -u)" -eq 0 ]; then
  cache=/var/cache/tallyhash-win
else
  cache="${XDG_CACHE_HOME:-$HOME/.cache}/tallyhash-win"
fi
prefix="$cache/$key"
mkdir -p "$cache"

# A private deb-src list derived from the machine's own sources, set up once a
# run and only when something is to be fetched, leaving the machine's apt
# set-up untouched.
apt_opts=()
private_apt() {
  [ ${#apt_opts[@]} -eq 0 ] || return 0
  local apt_dir f
  apt_dir="$(mktemp -d)"
  # shellcheck disable=SC2064
  trap "rm -rf '$apt_dir'" EXIT
  mkdir -p "$apt_dir/sources" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    sed -E 's/^Types:.*/Types: deb-src/' "$f" > "$apt_dir/sources/$(basename "$f")"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -e "$f" ] || continue
    sed -nE 's/^[[:space:]]*deb[[:space:]]+/deb-src /p' "$f" > "$apt_dir/sources/$(basename "$f")"
  done
  apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/none.list" -o "Dir::Etc::SourceParts=$apt_dir/sources"
            -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
            -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache="
            -o "APT::Sandbox::User=root")
  # A source that publishes no deb-src lists fails the update, not the fetch.
  apt-get "${apt_opts[@]}" -q update || true
}

# fetch_sources DIR NAME=VERSION...: unpacks each source package into
# DIR/NAME-src and notes the version fetched in DIR/versions.
fetch_sources() {
  local dir="$1" name_want name want v versions got
  shift
  private_apt || return 1
  # The version the machine installs first; a mirror may lack some files of
  # it (security updates), then the newest version that downloads in full.
  for name_want; do
    name="${name_want%%=*}"; want="${name_want#*=}"
    versions="$(apt-cache "${apt_opts[@]}" showsrc "$name" | awk '/^Version:/ {print $2}' | sort -u |
                sort -r -V | grep -vxF "$want" || true)"
    got=""
    for v in "$want" $versions; do
      if (cd "$dir" && apt-get "${apt_opts[@]}" -q source --download-only "$name=$v"); then
        got="$v"; break
      fi
    done
    [ -n "$got" ] || { echo "no version of $name could be downloaded" >&2; return 1; }
    echo "$name $got" >> "$dir/versions"
    (cd "$dir" && dpkg-source -q -x "${name}_${got#*:}.dsc" "$name-src") || return 1
  done
}

# build_prefix KEY "NAME=VERSION..." STEP...: fills the cache folder KEY with
# the source packages named, built by the functions step_STEP in turn, unless
# it is complete. One builder at a time per folder; a second caller waits and
# then reuses it. Each step leaves a stamp in the folder, so an interrupted
# build resumes where it stopped; the stamp .complete, written last, marks it
# usable. A step runs in a context where set -e does not act: its commands
# are chained with &&.
build_prefix() {
  local key="$1" sources="$2"
  shift 2
  local p="$cache/$key" work="$cache/work-$key" t0=$SECONDS t1 step
  local log="$work/log"
  {
    flock 9
    if [ -e "$p/.complete" ]; then
      say "reusing $p"
    else
      say "building $* into $p (logs: $log-*)"
      mkdir -p "$p"
      if [ ! -e "$work/.fetched" ]; then
        rm -rf "$work"
        mkdir -p "$work"
        # shellcheck disable=SC2086
        fetch_sources "$work" $sources > "$log-fetch" 2>&1 || { tail -30 "$log-fetch"; exit 1; }
        touch "$work/.fetched"
      fi
      for step; do
        [ ! -e "$p/.done-$step" ] || continue
        say "$step"
        t1=$SECONDS
        "step_$step" > "$log-$step" 2>&1 || { tail -30 "$log-$step"; exit 1; }
        touch "$p/.done-$step"
        say "$step built in $((SECONDS - t1)) s"
      done
      cp "$work/versions" "$p/source-versions"
      touch "$p/.complete"
      rm -rf "$work"
      say "$key ready in $((SECONDS - t0)) s, the download included"
    fi
  } 9> "$cache/$key.lock"
}

# pkg-config --libs, without --static, must give all that a static link
# needs: the private fields of each .pc file are folded into the plain ones.
pc_static() {
  local f priv
  for f; do
    priv="$(sed -n 's/^Libs\.private:[[:space:]]*//p' "$f")" &&
      sed -i -e '/^Libs\.private:/d' -e "s|^Libs:.*|& $priv|" -e 's/^Requires\.private:/Requires:/' "$f" ||
      return 1
  done
}

step_libpng() {
  (cd "$work/libpng1.6-src" &&
     ./configure --host=$host --prefix="$p" --disable-shared --enable-static \
       CC=$host-gcc-posix AR=$host-ar RANLIB=$host-ranlib &&
     make -j"$jobs" && make install)
}

step_wx() {
  # Precompiled headers: most of the time goes into parsing the same headers.
  rm -rf "$work/wx-build" && mkdir -p "$work/wx-build" &&
    (cd "$work/wx-build" &&
       PKG_CONFIG_LIBDIR="$p/lib/pkgconfig" "$work/wxwidgets3.2-src/configure" \
         --host=$host --prefix="$p" --with-msw --disable-shared --enable-unicode \
         --enable-precomp-headers \
         --with-zlib=sys --with-libpng=sys --without-libjpeg --without-libtiff --without-expat \
         --without-regex --without-liblzma --without-opengl --without-libiconv \
         --disable-xrc --disable-html --disable-htmlhelp --disable-aui --disable-propgrid \
         --disable-ribbon --disable-stc --disable-richtext --disable-webview --disable-mediactrl \
         --disable-sockets --disable-webrequest --disable-debugreport \
         CC=$host-gcc-posix CXX=$host-g++-posix CPPFLAGS="-I$p/include" LDFLAGS="-L$p/lib" &&
       make -j"$jobs" && make install)
}

step_cryptopp() {
  # The makefile forces an old Windows version unless told: library and
  # application must agree on it (CNG random source, same object layout).
  # Debian's makefile names the static library libcrypto++.a.
  (cd "$work/libcrypto++-src" &&
     CPPFLAGS=-D_WIN32_WINNT=0x0A00 CXXFLAGS="-DNDEBUG -O3 -g0" \
       make -j"$jobs" static CXX=$host-g++-posix AR=$host-ar RANLIB=$host-ranlib &&
     mkdir -p "$p/include/cryptopp" "$p/lib/pkgconfig" &&
     cp ./*.h "$p/include/cryptopp/" && cp libcrypto++.a "$p/lib/libcryptopp.a") &&
    cat > "$p/lib/pkgconfig/libcrypto++.pc" <<EOF
prefix=$p
includedir=\${prefix}/include
libdir=\${prefix}/lib

Name: Crypto++
Description: Crypto++ static library for Windows (mingw-w64)
Version: ${cryptopp_version%%+*}
Cflags: -I\${includedir} -D_WIN32_WINNT=0x0A00
Libs: -L\${libdir} -lcryptopp -lbcrypt
EOF
}

# licence NAME FILE...: the licence texts that must travel with a program
# linked with the library, from its source folder, shipped in licenses\NAME.
licence() {
  local name="$1"
  shift
  mkdir -p "$p/share/licenses/$name" && cp "$@" "$p/share/licenses/$name/"
}

# shellcheck disable=SC2016
step_libdeflate() {
  # The makefile names the static library libdeflatestatic.lib on Windows;
  # -ldeflate looks for libdeflate.a. The .pc file comes from its own template.
  (cd "$work/libdeflate-src" &&
     make -j"$jobs" libdeflatestatic.lib CC=$host-gcc-posix AR=$host-ar &&
     mkdir -p "$p/include" "$p/lib/pkgconfig" &&
     cp libdeflate.h "$p/include/" && cp libdeflatestatic.lib "$p/lib/libdeflate.a" &&
     sed -e "s|@PREFIX@|$p|" -e 's|@LIBDIR@|${prefix}/lib|' -e 's|@INCDIR@|${prefix}/include|' \
       -e "s|@VERSION@|$(sed -n 's/#define LIBDEFLATE_VERSION_STRING.*"\(.*\)"/\1/p' libdeflate.h)|" \
       libdeflate.pc.in > "$p/lib/pkgconfig/libdeflate.pc" &&
     licence libdeflate COPYING)
}

step_openssl() {
  # libcrypto alone, with its x86_64 assembly. Nothing is ever loaded from
  # disk: no configuration file (its folder would be a path of this machine,
  # which any user may create on a Windows drive) and no engine or provider
  # module (the legacy provider is built in instead).
  (cd "$work/openssl-src" &&
     CC=$host-gcc-posix AR=$host-ar RANLIB=$host-ranlib RC=$host-windres \
       ./Configure mingw64 no-shared no-dso no-tests no-autoload-config --prefix="$p" --libdir=lib &&
     make -j"$jobs" build_generated && make -j"$jobs" libcrypto.a &&
     mkdir -p "$p/include/openssl" "$p/lib/pkgconfig" &&
     cp include/openssl/*.h "$p/include/openssl/" && cp libcrypto.a "$p/lib/" &&
     cat > "$p/lib/pkgconfig/libcrypto.pc" <<EOF
prefix=$p
includedir=\${prefix}/include
libdir=\${prefix}/lib

Name: OpenSSL-libcrypto
Description: OpenSSL's libcrypto, static, for Windows (mingw-w64)
Version: $(sed -n 's/^VERSION=//p' Makefile)
Cflags: -I\${includedir}
Libs: -L\${libdir} -lcrypto $(sed -n 's/^CNF_EX_LIBS=//p' Makefile) $(sed -n 's/^EX_LIBS=//p' Makefile)
EOF
     licence openssl LICENSE.txt
  )
}

step_gpg_error() {
  (cd "$work/libgpg-error-src" &&
     ./configure --host=$host --prefix="$p" --disable-shared --enable-static \
       --disable-doc --disable-tests --disable-languages --disable-nls \
       CC=$host-gcc-posix AR=$host-ar RANLIB=$host-ranlib &&
     make -j"$jobs" && make install &&
     licence libgpg-error COPYING.LIB) &&
    pc_static "$p/lib/pkgconfig/gpg-error.pc"
}

step_gcrypt() {
  # Only the digests are used; every digest is kept. The library does not link
  # without ECC and ChaCha20; AES stays for its DRBG random generator.
  (cd "$work/libgcrypt20-src" &&
     ./configure --host=$host --prefix="$p" --disable-shared --enable-static --disable-doc \
       --with-libgpg-error-prefix="$p" \
       --enable-ciphers=aes,chacha20 --enable-pubkey-ciphers=ecc \
       CC=$host-gcc-posix AR=$host-ar RANLIB=$host-ranlib &&
     make -j"$jobs" && make install &&
     licence libgcrypt COPYING.LIB LICENSES) &&
    pc_static "$p/lib/pkgconfig/libgcrypt.pc"
}

# zlib of its own, though the cross tools hold one: pkg-config's library
# search would take their import library libz.dll.a, and so zlib1.dll.
step_zlib() {
  (cd "$work/zlib-src" &&
     CHOST=$host CC=$host-gcc-posix AR=$host-ar RANLIB=$host-ranlib ./configure --static --prefix="$p" &&
     make -j"$jobs" libz.a && make install &&
     licence zlib LICENSE)
}

step_bzip2() {
  # The library alone, from its own makefile.
  (cd "$work/bzip2-src" &&
     make -j"$jobs" libbz2.a CC=$host-gcc-posix AR=$host-ar RANLIB=$host-ranlib \
       CFLAGS="-O2 -D_FILE_OFFSET_BITS=64" &&
     mkdir -p "$p/include" "$p/lib" && cp bzlib.h "$p/include/" && cp libbz2.a "$p/lib/" &&
     licence bzip2 LICENSE)
}

step_json_c() {
  # The static library alone: no shared one, tests or command-line programs.
  rm -rf "$work/json-c-build" &&
    cmake -S "$work/json-c-src" -B "$work/json-c-build" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DTALLYHASH_WIN_PREFIX="$p" \
      -DCMAKE_INSTALL_PREFIX="$p" -DCMAKE_INSTALL_LIBDIR=lib \
      -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON -DBUILD_TESTING=OFF -DDISABLE_WERROR=ON &&
    cmake --build "$work/json-c-build" -j"$jobs" --target json-c &&
    cmake --install "$work/json-c-build" &&
    licence json-c "$work/json-c-src/COPYING"
}

step_sodium() {
  # The source package holds no configure script: made as Debian's own build
  # makes it. SODIUM_STATIC: the headers must not ask for the functions from a
  # DLL.
  (cd "$work/libsodium-src" &&
     autoreconf -fi &&
     ./configure --host=$host --prefix="$p" --disable-shared --enable-static \
       CC=$host-gcc-posix AR=$host-ar RANLIB=$host-ranlib &&
     make -j"$jobs" && make install &&
     licence libsodium LICENSE) &&
    sed -i 's|^Cflags:.*|& -DSODIUM_STATIC|' "$p/lib/pkgconfig/libsodium.pc" &&
    pc_static "$p/lib/pkgconfig/libsodium.pc"
}

# shellcheck disable=SC2016
step_rnp() {
  # The library alone (not the rnp and rnpkeys programs, manual pages or
  # tests), on the OpenSSL group's libcrypto. rnp asks that libcrypto which
  # algorithms it has by building a probe with the build machine's compiler
  # and running it, which cannot work for Windows; a fixed list of answers
  # could drift from the library. So its module is replaced by one that builds
  # the probe with the cross compiler and runs it under Wine (installed for
  # the proof), in a Wine prefix of its own. Debian's patch takes the version
  # and date from the environment, as its package build sets them. RNP_STATIC:
  # the headers must not ask for the functions from a DLL.
  local ossl="$cache/$openssl_key" version
  version="$(awk '$1 == "rnp" {print $2}' "$work/versions")"
  cat > "$work/rnp-src/cmake/Modules/FindOpenSSLFeatures.cmake" <<'PROBE' &&
try_compile(_probe_built "${CMAKE_BINARY_DIR}/fossl-build"
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/findopensslfeatures.c"
  LINK_LIBRARIES OpenSSL::Crypto ws2_32 crypt32
  OUTPUT_VARIABLE _probe_log
  COPY_FILE "${CMAKE_BINARY_DIR}/findopensslfeatures.exe")
if(NOT _probe_built)
  message(FATAL_ERROR "The OpenSSL probe did not build:\n${_probe_log}")
endif()
set(OPENSSL_SUPPORTED_FEATURES "")
foreach(feature hashes ciphers curves publickey)
  execute_process(COMMAND wine "${CMAKE_BINARY_DIR}/findopensslfeatures.exe" ${feature}
    OUTPUT_VARIABLE _found RESULT_VARIABLE _status)
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR "The OpenSSL probe failed under Wine (${feature}): ${_status}")
  endif()
  string(TOUPPER "${_found}" _found)
  string(REPLACE "\r" "" _found "${_found}")
  string(STRIP "${_found}" _found)
  string(REPLACE "\n" ";" _found "${_found}")
  list(APPEND OPENSSL_SUPPORTED_FEATURES ${_found})
endforeach()
function(OpenSSLHasFeature FEATURE VARIABLE)
  string(TOUPPER ${FEATURE} _feature_up)
  set(${VARIABLE} FALSE PARENT_SCOPE)
  if(_feature_up IN_LIST OPENSSL_SUPPORTED_FEATURES)
    set(${VARIABLE} TRUE PARENT_SCOPE)
  endif()
endfunction()
PROBE
    rm -rf "$work/rnp-build" &&
    env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX="$work/wine" WINEARCH=win64 WINEDEBUG=-all \
      WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" \
      DEB_VERSION="$version" SOURCE_DATE_EPOCH="$(dpkg-parsechangelog -l "$work/rnp-src/debian/changelog" -STimestamp)" \
      cmake -S "$work/rnp-src" -B "$work/rnp-build" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DTALLYHASH_WIN_PREFIX="$p;$ossl" \
        -DCMAKE_INSTALL_PREFIX="$p" -DCMAKE_INSTALL_LIBDIR=lib -DOPENSSL_ROOT_DIR="$ossl" -DZLIB_ROOT="$p" \
        -DCRYPTO_BACKEND=openssl -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF -DENABLE_DOC=OFF \
        -DDOWNLOAD_GTEST=OFF -DDOWNLOAD_RUBYRNP=OFF &&
    WINEPREFIX="$work/wine" wineserver -w &&
    cmake --build "$work/rnp-build" -j"$jobs" --target librnp &&
    cmake --install "$work/rnp-build" --component development &&
    cat > "$p/lib/pkgconfig/librnp.pc" <<EOF &&
prefix=$p
includedir=\${prefix}/include
libdir=\${prefix}/lib

Name: librnp
Description: rnp's OpenPGP library, static, for Windows (mingw-w64)
Version: ${version%-*}
Requires: libcrypto
Cflags: -I\${includedir} -DRNP_STATIC
Libs: -L\${libdir} -lrnp -ljson-c -lbz2 -lz
EOF
    licence rnp "$work/rnp-src/LICENSE.md" "$work/rnp-src/LICENSE-OCB.md"
}

t_start=$SECONDS
build_prefix "$key" "libpng1.6=$png_version wxwidgets3.2=$wx_version libcrypto++=$cryptopp_version" \
  libpng wx cryptopp
build_prefix "$deflate_key" "libdeflate=$deflate_version" libdeflate
build_prefix "$openssl_key" "openssl=$openssl_version" openssl
build_prefix "$gcrypt_key" "libgpg-error=$gpg_error_version libgcrypt20=$gcrypt_version" gpg_error gcrypt
build_prefix "$signature_key" \
  "zlib=$zlib_version bzip2=$bzip2_version json-c=$json_c_version libsodium=$sodium_version rnp=$rnp_version" \
  zlib bzip2 json_c sodium rnp
# The first holds wx-config.
prefixes="$prefix;$cache/$deflate_key;$cache/$openssl_key;$cache/$gcrypt_key;$cache/$signature_key"

if [ "${TALLYHASH_WIN_DEPS_ONLY:-0}" = 1 ]; then
  exit 0
fi

say "cross-building tallyhash.exe and the engine tests"
t_app=$SECONDS
# The command line's argument parser is headers only: the machine's own copy
# serves, through a folder that holds it alone (never /usr/include itself,
# whose Linux headers must not reach the cross compiler).
mkdir -p "$out/cli11-include"
ln -sfn /usr/include/CLI "$out/cli11-include/CLI"
# xxHash the same way, its header alone (XXH_INLINE_ALL; no run-time
# dispatcher, so SSE2). BLAKE3 from the C sources of librust-blake3-dev, with
# their GNU-Windows assembly (cmake/Blake3.cmake picks the files); the newest
# crate version installed.
mkdir -p "$out/xxhash-include"
ln -sfn /usr/include/xxhash.h "$out/xxhash-include/xxhash.h"
ln -sfn /usr/include/xxh3.h "$out/xxhash-include/xxh3.h"
blake3_c="$(ls -d /usr/share/cargo/registry/blake3-*/c 2>/dev/null | sort -V | tail -1)"
[ -f "$blake3_c/blake3_sse2_x86-64_windows_gnu.S" ] || { echo "BLAKE3's C sources are missing (librust-blake3-dev)" >&2; exit 1; }
cmake -S "$root/tests/win" -B "$out" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DTALLYHASH_WIN_PREFIX="$prefixes" \
  -DTALLYHASH_CLI11_INCLUDE_DIR="$out/cli11-include" -DTALLYHASH_XXHASH_INCLUDE_DIR="$out/xxhash-include" \
  -DTALLYHASH_BLAKE3_SOURCE_DIR="$blake3_c" > "$out.configure.log" 2>&1 ||
  { cat "$out.configure.log"; exit 1; }
mv "$out.configure.log" "$out/configure.log"
cmake --build "$out" -j"$jobs" --target tallyhash tallyhash-cli win_engine_tests
# The manual as one HTML page, where the machine can render it.
cmake --build "$out" --target manual > /dev/null 2>&1 || echo "(the manual is shipped as Markdown only)"
exe="$out/tallyhash/tallyhash.exe"
cli_exe="$out/tallyhash/tallyhash-cli.exe"
tests_exe="$out/win_engine_tests.exe"

# Nothing but system DLLs: the program must start on a bare Windows.
system_dlls='^(kernel32|user32|gdi32|comdlg32|comctl32|advapi32|shell32|ole32|oleaut32|uuid|rpcrt4|winspool|winmm|shlwapi|version|uxtheme|oleacc|bcrypt|msvcrt|ws2_32|imm32|msimg32|gdiplus|dwmapi|crypt32|api-ms-win-.*|ucrtbase)\.dll$|^winspool\.drv$'
for f in "$exe" "$cli_exe" "$tests_exe"; do
  extra="$($host-objdump -p "$f" | awk '/DLL Name:/ {print tolower($3)}' | grep -Ev "$system_dlls" || true)"
  if [ -n "$extra" ]; then
    echo "$(basename "$f") needs DLLs beyond the system's: $extra" >&2
    exit 1
  fi
done
$host-strip "$exe" "$cli_exe"
# The command line must be a console program: its output reaches the console
# or a pipe, and a script waits for it to end.
subsystem="$($host-objdump -p "$cli_exe" | awk '$1 == "Subsystem" {print $3, $4}')"
[ "$subsystem" = "(Windows CUI)" ] ||
  { echo "tallyhash-cli.exe is not a console program (subsystem $subsystem)" >&2; exit 1; }
say "application built in $((SECONDS - t_app)) s"

say "packaging"
version="$(sed -nE 's/^project\(tallyhash VERSION ([0-9.]+).*/\1/p' "$root/CMakeLists.txt")"
stage="$out/stage/Tallyhash"
dist="$out/dist"
rm -rf "$out/stage" "$dist"
mkdir -p "$stage/images" "$stage/docs" "$dist"
cp "$exe" "$cli_exe" "$stage/"
cp "$root"/images/*.png "$stage/images/"
cp "$root/docs/manual.md" "$stage/docs/"
# The catalogs in locale/ beside the programs, where they look for them, each
# language with the toolkit's own catalog (its stock buttons), which the same
# toolkit version's Debian package has.
if [ -d "$out/tallyhash/locale" ]; then
  cp -r "$out/tallyhash/locale" "$stage/"
  for dir in "$stage"/locale/*/LC_MESSAGES; do
    lang="$(basename "$(dirname "$dir")")"
    for wx in /usr/share/locale/"$lang"/LC_MESSAGES/wxstd-3.2.mo; do
      [ -f "$wx" ] && cp "$wx" "$dir/"
    done
  done
fi
# The licences of the statically linked libraries that ask for theirs to travel
# with the program (OpenSSL, libdeflate, bzip2, json-c, libsodium, rnp;
# libgcrypt and libgpg-error, LGPL), and zlib's.
mkdir -p "$stage/docs/licenses"
IFS=';' read -ra prefix_list <<<"$prefixes"
for dir in "${prefix_list[@]}"; do
  if [ -d "$dir/share/licenses" ]; then
    cp -r "$dir/share/licenses/." "$stage/docs/licenses/"
  fi
done
# xxHash (BSD 2-clause: its notice travels with binaries) and BLAKE3, compiled
# in from the machine's packages.
mkdir -p "$stage/docs/licenses/xxhash" "$stage/docs/licenses/blake3"
cp /usr/share/doc/libxxhash-dev/copyright "$stage/docs/licenses/xxhash/copyright"
cp "$blake3_c/../LICENSE" "$stage/docs/licenses/blake3/LICENSE"
cat > "$stage/docs/licenses/README.txt" <<EOF
Tallyhash for Windows links these libraries into its programs, each built from
Debian's source package of the version given:
$(for dir in "${prefix_list[@]}"; do sed 's/^/  /' "$dir/source-versions"; done)
  xxhash=$(dpkg-query -W -f='${Version}' libxxhash-dev) (its header), blake3=$(basename "$(dirname "$blake3_c")")
libgcrypt and libgpg-error are under the GNU Lesser General Public License 2.1
(COPYING.LIB in their folders): their sources are Debian's source packages of
those versions, and Tallyhash's own sources with scripts/windows/build.sh
relink the programs with a changed copy of either library.
EOF
# How to start it with files, and Explorer's menu entries by hand (the
# installer adds them itself); CRLF line ends for Notepad.
sed 's/$/\r/' "$root/packaging/windows/README.txt" > "$stage/README.txt"
if [ -e "$out/tallyhash/docs/manual.html" ]; then
  cp "$out/tallyhash/docs/manual.html" "$stage/docs/"
fi
zip_file="$dist/tallyhash-$version-win64.zip"
(cd "$out/stage" && zip -q -r -X "$zip_file" Tallyhash)
setup_file="$dist/tallyhash-$version-win64-setup.exe"
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$setup_file" \
  -DICON="$root/app/tallyhash.ico" "$root/packaging/windows/tallyhash.nsi"
cp "$tests_exe" "$dist/"

say "done in $((SECONDS - t_start)) s:"
ls -l "$zip_file" "$setup_file" "$dist/win_engine_tests.exe"
