#!/usr/bin/env bash
# The install tree and the Debian package, end to end: installs with another
# prefix and DESTDIR, validates the desktop entry and the AppStream metadata,
# builds the .deb, checks its files and declared dependencies, unpacks it into
# a temporary root (never installing it here) and starts the unpacked program
# the way the desktop entry does, checking that its toolbar pictures load.
# Usage: script_install_package.sh <built tallyhash>, from the repository root,
# under an X server (ctest runs it under xvfb-run).
set -uo pipefail

binary="$(readlink -f "$1")"
build="$(dirname "$binary")"
app_id=org.tallyhash.tallyhash
title='^Tallyhash Hashing Utility$'
pictures=(add entry separator verify tHash copy paste delete shred about)
icon_sizes=(16 24 32 36 48 64 128 256)

work="$(mktemp -d)"
started=()
cleanup() {
  local pid
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }
die() { echo "FAIL: $*" >&2; exit 1; }

for tool in cmake cpack dpkg-deb dpkg-query desktop-file-validate appstreamcli xdotool xprop import convert identify; do
  command -v "$tool" >/dev/null || die "$tool is missing (scripts/packages.txt lists its package)"
done
[ -n "${DISPLAY:-}" ] || die "no X display; run under xvfb-run"

# The files every install must lay out, relative to the prefix.
expected_files() {
  echo bin/tallyhash
  echo bin/tallyhash-cli
  echo share/man/man1/tallyhash-cli.1
  local name size
  for name in "${pictures[@]}"; do echo "share/tallyhash/images/$name.png"; done
  echo "share/applications/$app_id.desktop"
  for size in "${icon_sizes[@]}"; do echo "share/icons/hicolor/${size}x${size}/apps/tallyhash.png"; done
  echo share/icons/hicolor/scalable/apps/tallyhash.svg
  echo "share/metainfo/$app_id.metainfo.xml"
  echo share/doc/tallyhash/manual.md
  echo share/doc/tallyhash/manual.html
  echo "share/kio/servicemenus/$app_id.servicemenu.desktop"
  for name in hash verify shred; do echo "share/nemo/actions/tallyhash-$name.nemo_action"; done
  # A catalog for each language in po/.
  local po
  for po in po/*.po; do
    [ -f "$po" ] && echo "share/locale/$(basename "$po" .po)/LC_MESSAGES/tallyhash.mo"
  done
}

# The value of KEY in GROUP of a desktop-format FILE.
group_key() {
  awk -v group="[$2]" -v key="$3" '
    /^\[/ { inside = ($0 == group) }
    inside && index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }' "$1"
}

# Desktop entry key, e.g. desktop_key FILE Exec
desktop_key() { sed -n "s/^$2=//p" "$1" | head -n 1; }

# Checks an unpacked or installed tree: TREE is what DESTDIR pointed at,
# PREFIX the prefix the files were installed for.
check_tree() {
  local what="$1" prefix="$3" base="$2$3" file size got before=$failures
  while read -r file; do
    [ -f "$base/$file" ] || fail "$what: $prefix/$file is missing"
  done < <(expected_files)
  [ -x "$base/bin/tallyhash" ] || fail "$what: bin/tallyhash is not executable"
  # The command line runs from the tree as it is, without a display.
  got="$(env -u DISPLAY -u WAYLAND_DISPLAY "$base/bin/tallyhash-cli" --string abc 2>&1)"
  [ "$got" = ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad ] ||
    fail "$what: bin/tallyhash-cli --string abc gave '$got'"
  grep -q '^\.TH TALLYHASH-CLI 1' "$base/share/man/man1/tallyhash-cli.1" 2>/dev/null ||
    fail "$what: the manual page of tallyhash-cli is not a section 1 page"

  for name in "${pictures[@]}"; do
    [ "$name" = about ] && continue
    got="$(identify -format '%m %wx%h' "$base/share/tallyhash/images/$name.png" 2>/dev/null)"
    [ "$got" = "PNG 32x32" ] || fail "$what: toolbar picture $name.png is '$got', not a 32x32 PNG"
  done
  for size in "${icon_sizes[@]}"; do
    got="$(identify -format '%wx%h' "$base/share/icons/hicolor/${size}x${size}/apps/tallyhash.png" 2>/dev/null)"
    [ "$got" = "${size}x${size}" ] || fail "$what: the ${size}x${size} icon is $got"
  done

  # The Instructions box points to a "docs" folder beside the pictures.
  [ -f "$base/share/tallyhash/docs/manual.html" ] ||
    fail "$what: share/tallyhash/docs does not lead to the manual"
  grep -q 'Keyboard shortcuts' "$base/share/doc/tallyhash/manual.html" ||
    fail "$what: manual.html lacks the manual's text"
  grep -q 'The command line: tallyhash-cli' "$base/share/doc/tallyhash/manual.html" ||
    fail "$what: manual.html lacks the command line's section"

  local desktop="$base/share/applications/$app_id.desktop"
  if [ -f "$desktop" ]; then
    got="$(desktop_key "$desktop" Path)"
    [ "$got" = "$prefix/share/tallyhash" ] || fail "$what: desktop entry Path=$got, want $prefix/share/tallyhash"
    desktop-file-validate "$desktop" || fail "$what: desktop-file-validate rejects the desktop entry"
    got="$(desktop_key "$desktop" Icon)"
    [ -f "$base/share/icons/hicolor/48x48/apps/$got.png" ] || fail "$what: desktop entry Icon=$got names no installed icon"
  fi
  # Open With, its actions, and the file managers' context menus: each
  # command with its mode, and files from the file manager (%F).
  if [ -f "$desktop" ]; then
    [ "$(desktop_key "$desktop" Exec)" = "tallyhash %F" ] || fail "$what: desktop entry Exec does not take files"
    grep -q '^MimeType=.*application/octet-stream;' "$desktop" ||
      fail "$what: desktop entry does not put Tallyhash in every file's Open With list"
    while read -r action mode; do
      got="$(group_key "$desktop" "Desktop Action $action" Exec)"
      [ "$got" = "tallyhash --$mode %F" ] || fail "$what: desktop action $action runs '$got'"
    done <<<$'Verify verify\nShred shred'
  fi
  local menu="$base/share/kio/servicemenus/$app_id.servicemenu.desktop"
  if [ -f "$menu" ]; then
    [ "$(group_key "$menu" "Desktop Entry" Path)" = "$prefix/share/tallyhash" ] ||
      fail "$what: the service menu does not run in share/tallyhash"
    while read -r action mode; do
      got="$(group_key "$menu" "Desktop Action $action" Exec)"
      [ "$got" = "tallyhash --$mode %F" ] || fail "$what: service menu action $action runs '$got'"
      grep -q "^Name=$action with Tallyhash$" "$menu" || fail "$what: service menu lacks '$action with Tallyhash'"
    done <<<$'Hash hash\nVerify verify\nShred shred'
  fi
  for mode in hash verify shred; do
    local action="$base/share/nemo/actions/tallyhash-$mode.nemo_action"
    [ -f "$action" ] || continue
    got="$(group_key "$action" "Nemo Action" Exec)"
    [ "$got" = "tallyhash --$mode %F" ] ||
      fail "$what: the Nemo action for $mode runs '$got'"
  done
  grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" \
    "$base/share/metainfo/$app_id.metainfo.xml" 2>/dev/null ||
    fail "$what: the metainfo does not launch the installed desktop entry"
  if [ -f "$base/share/metainfo/$app_id.metainfo.xml" ]; then
    appstreamcli validate --no-net "$base/share/metainfo/$app_id.metainfo.xml" >"$work/appstream.log" 2>&1 ||
      { cat "$work/appstream.log" >&2; fail "$what: appstreamcli rejects the metainfo"; }
  fi
  [ "$failures" -eq "$before" ] && ok "$what: install tree complete and valid"
}

# Number of strongly coloured pixels in a window: the toolbar pictures are
# coloured tiles, the toolkit's own theme is grey.
coloured_pixels() {
  convert "$1" -colorspace HCL -channel G -separate +channel -threshold 35% \
    -format '%[fx:round(mean*w*h)]' info:
}

# Starts COMMAND in FOLDER with PATH prefixed by BINDIRS, waits for the main
# window and leaves its id in $window and the process in $app_pid.
start_app() {
  local folder="$1" bindirs="$2" command="$3"
  (cd "$folder" && PATH="$bindirs:$PATH" exec "$command") >"$work/app.log" 2>&1 &
  app_pid=$!
  started+=("$app_pid")
  window="$(timeout 30 xdotool search --sync --onlyvisible --pid "$app_pid" --name "$title" 2>/dev/null | head -n 1)"
  [ -n "$window" ]
}

# Closes the window with Alt-F4; leaves the program's exit status (or
# "still running") in $exit_status.
close_app() {
  xdotool windowfocus "$window" 2>/dev/null
  xdotool key --clearmodifiers alt+F4
  local i
  for i in $(seq 1 100); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$app_pid" 2>/dev/null; then
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null
    exit_status="still running"
  else
    wait "$app_pid"
    exit_status=$?
  fi
  # Reaped: its id may belong to someone else from now on.
  started=()
}

# --- install with another prefix and DESTDIR --------------------------------
cmake --build "$build" --target tallyhash tallyhash-cli manual translations >"$work/build.log" 2>&1 ||
  { cat "$work/build.log" >&2; die "cannot build tallyhash, tallyhash-cli and the manual in $build"; }

DESTDIR="$work/destdir" cmake --install "$build" --prefix /opt/tallyhash-check >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; die "cmake --install failed"; }
check_tree "cmake --install" "$work/destdir" /opt/tallyhash-check
[ -e /opt/tallyhash-check ] && fail "cmake --install wrote outside DESTDIR"

# --- the Debian package ------------------------------------------------------
(cd "$build" && cpack -G DEB -B "$work/cpack") >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; die "cpack -G DEB failed"; }
debs=("$work"/cpack/tallyhash_*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || die "cpack made no single tallyhash_*.deb"
deb="${debs[0]}"
ok "built $(basename "$deb")"

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||; s|/$||' >"$work/deb-files"
while read -r file; do
  grep -qx "usr/$file" "$work/deb-files" || fail "package lacks /usr/$file"
done < <(expected_files)
grep -qx 'usr/share/tallyhash/docs' "$work/deb-files" || fail "package lacks the /usr/share/tallyhash/docs link"

# Declared dependencies: the toolkit's GTK 3 build and Crypto++ must be among
# them, and every one must be satisfied by what this Debian 12 machine has
# installed to run the program (so apt on a fresh system can resolve them).
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
grep -q 'libwxgtk3\.2' <<<"$depends" || fail "Depends does not name the toolkit's GTK 3 library"
grep -q 'libcrypto++' <<<"$depends" || fail "Depends does not name the Crypto++ library"
# The digest backends, each a shared library of its own.
for lib in libdeflate0 libssl3 libgcrypt20; do
  grep -q "$lib" <<<"$depends" || fail "Depends does not name $lib, a digest backend"
done
IFS=',' read -ra clauses <<<"$depends"
for clause in "${clauses[@]}"; do
  first="${clause%%|*}"
  name="$(awk '{print $1}' <<<"$first")"
  relation="$(sed -n 's/.*(\s*\([<>=]*\)\s*\([^)]*\)).*/\1 \2/p' <<<"$first")"
  installed="$(dpkg-query -W -f='${Status} ${Version}' "$name" 2>/dev/null)"
  case "$installed" in
    "install ok installed "*) ;;
    *) fail "dependency $name is not a package installed here"; continue ;;
  esac
  if [ -n "$relation" ]; then
    read -r op version <<<"$relation"
    case "$op" in '>=') op=ge ;; '<=') op=le ;; '=') op=eq ;; '>>') op=gt ;; '<<') op=lt ;; esac
    dpkg --compare-versions "${installed##* }" "$op" "$version" ||
      fail "dependency $first is not met by installed ${installed##* }"
  fi
done

dpkg-deb -x "$deb" "$work/root"
check_tree "unpacked package" "$work/root" /usr

# The unpacked command line finds its catalogs in ../share/locale: each
# language of po/ whose locale this machine has speaks it.
for po in po/*.po; do
  [ -f "$po" ] || continue
  lang="$(basename "$po" .po)"
  locale="$(locale -a 2>/dev/null | grep -i "^${lang}_.*\.utf-\?8$" | head -n 1)"
  [ -n "$locale" ] || { echo "skipped the $lang catalog's run: no $lang locale here"; continue; }
  english="$(LC_ALL=C "$work/root/usr/bin/tallyhash-cli" --no-such-option 2>&1 | tail -n 1)"
  said="$(LANGUAGE="$lang" LC_ALL="$locale" "$work/root/usr/bin/tallyhash-cli" --no-such-option 2>&1 | tail -n 1)"
  [ "$said" != "$english" ] && ok "unpacked tallyhash-cli speaks $lang" ||
    fail "the unpacked tallyhash-cli does not find its $lang catalog: '$said'"
done

# --- start the unpacked program as its desktop entry does --------------------
desktop="$work/root/usr/share/applications/$app_id.desktop"
exec_line="$(desktop_key "$desktop" Exec)"
path_line="$(desktop_key "$desktop" Path)"
command="${exec_line%% *}"
folder="$work/root$path_line"
case "$command" in
  /*) command="$work/root$command" ;;
esac
[ -d "$folder/images" ] || fail "the desktop entry's Path ($path_line) has no images folder"

coloured=0
before=$failures
if start_app "$folder" "$work/root/usr/bin" "$command"; then
  [ "$(readlink -f "/proc/$app_pid/cwd")" = "$(readlink -f "$folder")" ] ||
    fail "the program does not run in the desktop entry's Path"
  [ "$(readlink -f "/proc/$app_pid/exe")" = "$(readlink -f "$work/root/usr/bin/tallyhash")" ] ||
    fail "the desktop entry's Exec did not start the unpacked program"
  has_icon=no
  for attempt in $(seq 1 40); do
    xprop -id "$window" _NET_WM_ICON 2>/dev/null | grep -q 'Icon (' && { has_icon=yes; break; }
    sleep 0.25
  done
  [ "$has_icon" = yes ] || fail "the window carries no application icon"
  # The window may take a moment to paint its toolbar.
  for attempt in $(seq 1 20); do
    sleep 0.25
    import -window "$window" "$work/with-pictures.png" 2>/dev/null || continue
    coloured="$(coloured_pixels "$work/with-pictures.png")"
    [ "$coloured" -ge 500 ] && break
  done
  [ "$coloured" -ge 500 ] || fail "the toolbar shows no pictures ($coloured coloured pixels)"
  close_app
  [ "$exit_status" = 0 ] ||
    { cat "$work/app.log" >&2; fail "Alt-F4 did not end the program with status 0 ($exit_status)"; }
  [ "$failures" -eq "$before" ] &&
    ok "unpacked program started from its desktop entry, showed its pictures and closed"
else
  cat "$work/app.log" >&2
  fail "the window of the unpacked program did not appear"
fi

# --- a file manager's context menu, as Nemo runs it ----------------------------
# %F becomes the quoted paths; the command line is split as a shell does.
# With no window open, the action opens one, which moves to share/tallyhash
# for its pictures (started in the file's folder); a second action hands its
# file to it and ends.
nemo_command() {
  local exec_line
  exec_line="$(group_key "$work/root/usr/share/nemo/actions/tallyhash-$1.nemo_action" "Nemo Action" Exec)"
  echo "${exec_line//%F/\"$2\"}"
}
printf abc >"$work/picked file.txt"
mkdir -m 700 "$work/run"
before=$failures
(cd "$work" && XDG_RUNTIME_DIR="$work/run" PATH="$work/root/usr/bin:$PATH" \
  eval "exec $(nemo_command verify "$work/picked file.txt")") >"$work/app.log" 2>&1 &
app_pid=$!
started+=("$app_pid")
window="$(timeout 30 xdotool search --sync --onlyvisible --pid "$app_pid" --name "$title" 2>/dev/null | head -n 1)"
if [ -n "$window" ]; then
  [ "$(readlink -f "/proc/$app_pid/cwd")" = "$(readlink -f "$work/root/usr/share/tallyhash")" ] ||
    fail "the Nemo action's window does not run in share/tallyhash"
  (cd "$work" && XDG_RUNTIME_DIR="$work/run" PATH="$work/root/usr/bin:$PATH" \
    eval "timeout 20 $(nemo_command shred "$work/picked file.txt")") >"$work/later.log" 2>&1
  status=$?
  [ "$status" = 0 ] || { cat "$work/later.log" >&2; fail "the second Nemo action did not hand over (status $status)"; }
  kill -0 "$app_pid" 2>/dev/null || fail "the first window ended when the second action handed over"
  close_app
  [ "$failures" -eq "$before" ] && ok "Nemo's actions open the window in share/tallyhash, and hand over to it"
else
  cat "$work/app.log" >&2
  fail "the Nemo action opened no window"
fi

# The same program started where there is no images folder must look
# different; otherwise the picture check above proves nothing.
mkdir -p "$work/elsewhere"
if start_app "$work/elsewhere" "$work/root/usr/bin" "$command"; then
  sleep 1.5
  import -window "$window" "$work/without-pictures.png" 2>/dev/null
  bare="$(coloured_pixels "$work/without-pictures.png")"
  [ "$bare" -lt 100 ] || fail "the picture check cannot tell a bare toolbar ($bare coloured pixels)"
  close_app
  ok "without images/ the toolbar is bare ($bare coloured pixels)"
else
  fail "the window did not appear when started without images/"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all install and package checks passed"
