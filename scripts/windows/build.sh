#!/usr/bin/env bash
# Builds Tallyhash for Windows on this Debian machine, in one command:
#   scripts/windows/build.sh [BUILD_DIR]        (default: build-win in the clone)
# 1. installs the cross tools listed in scripts/windows/packages.txt;
# 2. builds libpng, wxWidgets (Windows port) and Crypto++ as static libraries
#    from Debian's own source packages with mingw-w64, into a cache folder
#    outside the clone keyed by their versions (reused when present);
# 3. cross-builds tallyhash.exe, the console program tallyhash-cli.exe and the
#    console known-answer test program;
# 4. packages BUILD_DIR/dist/tallyhash-VERSION-win64.zip and an NSIS installer.
# TALLYHASH_WIN_CACHE overrides the cache folder; TALLYHASH_WIN_JOBS the
# number of parallel jobs (default 2).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="$(realpath -m "${1:-$root/build-win}")"
jobs="${TALLYHASH_WIN_JOBS:-2}"
host=x86_64-w64-mingw32
# Bump when the recipe below changes, so that an old cache is not reused.
recipe=1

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

install_packages

png_version="$(source_version libpng-dev)"
wx_version="$(source_version wx3.2-headers)"
cryptopp_version="$(source_version libcrypto++-dev)"
gcc_version="$($host-g++-posix -dumpfullversion)"
for v in "$png_version" "$wx_version" "$cryptopp_version"; do
  [ -n "$v" ] && [ "$v" != "(none)" ] || { echo "apt knows no version of a needed source package" >&2; exit 1; }
done
key="png-${png_version}_wx-${wx_version}_cryptopp-${cryptopp_version}_gcc-${gcc_version}_r${recipe}"
key="${key//[^A-Za-z0-9._+-]/_}"

if [ -n "${TALLYHASH_WIN_CACHE:-}" ]; then
  cache="$TALLYHASH_WIN_CACHE"
elif [ "$(id -u)" -eq 0 ]; then
  cache=/var/cache/tallyhash-win
else
  cache="${XDG_CACHE_HOME:-$HOME/.cache}/tallyhash-win"
fi
prefix="$cache/$key"
mkdir -p "$cache"

# Fetches the three source packages through a private deb-src list derived
# from the machine's own sources, leaving the machine's apt set-up untouched.
fetch_sources() {
  local dir="$1" apt_dir="$1/apt" f
  mkdir -p "$apt_dir/sources" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    sed -E 's/^Types:.*/Types: deb-src/' "$f" > "$apt_dir/sources/$(basename "$f")"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -e "$f" ] || continue
    sed -nE 's/^[[:space:]]*deb[[:space:]]+/deb-src /p' "$f" > "$apt_dir/sources/$(basename "$f")"
  done
  local opts=(-o "Dir::Etc::SourceList=$apt_dir/none.list" -o "Dir::Etc::SourceParts=$apt_dir/sources"
              -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
              -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache="
              -o "APT::Sandbox::User=root")
  apt-get "${opts[@]}" -q update
  # The version the machine installs first; a mirror may lack some files of
  # it (security updates), then the newest version that downloads in full.
  local name want v versions
  for name_want in "libpng1.6=$png_version" "wxwidgets3.2=$wx_version" "libcrypto++=$cryptopp_version"; do
    name="${name_want%%=*}"; want="${name_want#*=}"
    versions="$(apt-cache "${opts[@]}" showsrc "$name" | awk '/^Version:/ {print $2}' | sort -u |
                sort -r -V)"
    local got=""
    for v in "$want" $versions; do
      if (cd "$dir" && apt-get "${opts[@]}" -q source --download-only "$name=$v"); then
        got="$v"; break
      fi
    done
    [ -n "$got" ] || { echo "no version of $name could be downloaded" >&2; return 1; }
    echo "$name $got" >> "$dir/versions"
    (cd "$dir" && dpkg-source -q -x "${name}_${got#*:}.dsc" "$name-src")
  done
}

# Each step leaves a stamp in the prefix, so an interrupted build resumes
# where it stopped; the stamp .complete, written last, marks the cache usable.
build_dependencies() {
  local work="$cache/work-$key" p="$prefix" t0=$SECONDS
  local log="$work/log"
  mkdir -p "$p"
  say "building the Windows dependencies into $prefix (logs: $log-*)"
  if [ ! -e "$work/.fetched" ]; then
    rm -rf "$work"
    mkdir -p "$work"
    fetch_sources "$work" > "$log-fetch" 2>&1 || { tail -30 "$log-fetch"; exit 1; }
    touch "$work/.fetched"
  fi

  if [ ! -e "$p/.done-libpng" ]; then
    say "libpng"
    (cd "$work/libpng1.6-src" &&
       ./configure --host=$host --prefix="$p" --disable-shared --enable-static \
         CC=$host-gcc-posix AR=$host-ar RANLIB=$host-ranlib &&
       make -j"$jobs" && make install) > "$log-png" 2>&1 || { tail -30 "$log-png"; exit 1; }
    touch "$p/.done-libpng"
  fi

  if [ ! -e "$p/.done-wx" ]; then
    say "wxWidgets (Windows port; the longest step)"
    # Precompiled headers: most of the time goes into parsing the same headers.
    (rm -rf "$work/wx-build" && mkdir -p "$work/wx-build" && cd "$work/wx-build" &&
       PKG_CONFIG_LIBDIR="$p/lib/pkgconfig" "$work/wxwidgets3.2-src/configure" \
         --host=$host --prefix="$p" --with-msw --disable-shared --enable-unicode \
         --enable-precomp-headers \
         --with-zlib=sys --with-libpng=sys --without-libjpeg --without-libtiff --without-expat \
         --without-regex --without-liblzma --without-opengl --without-libiconv \
         --disable-xrc --disable-html --disable-htmlhelp --disable-aui --disable-propgrid \
         --disable-ribbon --disable-stc --disable-richtext --disable-webview --disable-mediactrl \
         --disable-sockets --disable-webrequest --disable-debugreport \
         CC=$host-gcc-posix CXX=$host-g++-posix CPPFLAGS="-I$p/include" LDFLAGS="-L$p/lib" &&
       make -j"$jobs" && make install) > "$log-wx" 2>&1 || { tail -30 "$log-wx"; exit 1; }
    touch "$p/.done-wx"
  fi

  if [ ! -e "$p/.done-cryptopp" ]; then
    say "Crypto++"
    # The makefile forces an old Windows version unless told: library and
    # application must agree on it (CNG random source, same object layout).
    # Debian's makefile names the static library libcrypto++.a.
    (cd "$work/libcrypto++-src" &&
       CPPFLAGS=-D_WIN32_WINNT=0x0A00 CXXFLAGS="-DNDEBUG -O3 -g0" \
         make -j"$jobs" static CXX=$host-g++-posix AR=$host-ar RANLIB=$host-ranlib &&
       mkdir -p "$p/include/cryptopp" "$p/lib/pkgconfig" &&
       cp ./*.h "$p/include/cryptopp/" && cp libcrypto++.a "$p/lib/libcryptopp.a") > "$log-cryptopp" 2>&1 ||
      { tail -30 "$log-cryptopp"; exit 1; }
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
    touch "$p/.done-cryptopp"
  fi
  cp "$work/versions" "$p/source-versions"
  touch "$p/.complete"
  rm -rf "$work"
  say "dependencies built in $((SECONDS - t0)) s"
}

t_start=$SECONDS
(
  # One builder at a time per cache; a second caller waits and then reuses it.
  flock 9
  if [ -e "$prefix/.complete" ]; then
    say "reusing the Windows dependencies in $prefix"
  else
    build_dependencies
  fi
) 9> "$cache/$key.lock"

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
cmake -S "$root/tests/win" -B "$out" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DTALLYHASH_WIN_PREFIX="$prefix" \
  -DTALLYHASH_CLI11_INCLUDE_DIR="$out/cli11-include" > "$out.configure.log" 2>&1 ||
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
