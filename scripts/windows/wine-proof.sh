#!/usr/bin/env bash
# Proves the Windows build under Wine on a private X server:
#   scripts/windows/wine-proof.sh [BUILD_DIR]     (default: build-win in the clone)
# after scripts/windows/build.sh has filled BUILD_DIR/dist. Steps:
#  1. the engine's known-answer and platform tests (console program) all pass;
#  2. the installer runs silently (/S) into Program Files with a Start-menu
#     shortcut whose working folder is the installation folder;
#  3. the program started through that shortcut shows its window, found by its
#     title, with its toolbar pictures (the toolbar differs from the one drawn
#     by the same program started where no images\ folder is);
#  4. SHA-256 of a text typed through Alt-T, copied with Yes, read back from
#     the X clipboard (Wine bridges it) equals the known digest;
#  5. Alt-F4 closes the window and the process ends with status 0; then
#     tallyhash.exe --shred FILE lists the file (Process asks to shred it);
#  6. the uninstaller removes what the installer put there, Explorer's verbs
#     included, and nothing else;
# and between 2 and 3, the Explorer verbs "Hash/Verify/Shred with Tallyhash"
# written for every file, and the installed tallyhash-cli.exe hashes two files as
# sha256sum does and checks a sum file (its own lines, a CRC32 line, a mismatch),
# then every case of the signed sums files' table (OpenPGP, minisign, signify;
# tests/support/make_signed_lists.sh makes them with the real tools) as the
# Linux test tests/script_cli_signed.sh checks them.
# Keeps its Wine prefix, screenshots and logs in BUILD_DIR/wine-proof.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="$(realpath -m "${1:-$root/build-win}")"
dist="$out/dist"
work="$out/wine-proof"
title='^Tallyhash Hashing Utility$'

setup="$(ls "$dist"/tallyhash-*-win64-setup.exe 2>/dev/null | head -1)"
tests_exe="$dist/win_engine_tests.exe"
[ -n "$setup" ] && [ -e "$tests_exe" ] || { echo "run scripts/windows/build.sh first" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
export WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko download prompts, and no menu entries written into $HOME.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset WAYLAND_DISPLAY

pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wineserver -k 2>/dev/null || true
}
trap cleanup EXIT

step() { printf '== %s\n' "$*"; }
fail() { printf 'FAILED: %s\n' "$*" >&2; exit 1; }

# A private X server: the clipboard and the window list are ours alone.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -1 "$work/display")"

step "Wine prefix"
wine wineboot -i > "$work/wineboot.log" 2>&1
# Without a window manager Wine would draw its own captions.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f > /dev/null 2>&1
wineserver -w

step "engine tests under Wine"
(cd "$work" && wine "$tests_exe" --gtest_color=no) > "$work/engine-tests.log" 2>&1 ||
  { tail -40 "$work/engine-tests.log"; fail "engine tests"; }
grep -E '^\[  PASSED  \]|^\[  SKIPPED \]' "$work/engine-tests.log" | tr -d '\r'

step "silent install"
wine "$setup" /S
wineserver -w
drive_c="$WINEPREFIX/drive_c"
install_dir="$drive_c/Program Files/Tallyhash"
shortcut="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tallyhash/Tallyhash.lnk"
for f in tallyhash.exe images/add.png images/shred.png images/about.png docs/manual.md \
         docs/licenses/openssl/LICENSE.txt docs/licenses/libgcrypt/COPYING.LIB \
         docs/licenses/libsodium/LICENSE docs/licenses/rnp/LICENSE.md uninstall.exe; do
  [ -e "$install_dir/$f" ] || fail "installed file missing: $f"
done
[ -e "$shortcut" ] || fail "Start-menu shortcut missing"
# The shortcut's target and working folder, read from the .lnk itself.
IFS=$'\t' read -r lnk_target lnk_folder < <(python3 "$here/lnk-fields.py" "$shortcut")
echo "shortcut: target $lnk_target, working folder $lnk_folder"
[ "$lnk_target" = 'C:\Program Files\Tallyhash\tallyhash.exe' ] || fail "shortcut target"
[ "$lnk_folder" = 'C:\Program Files\Tallyhash' ] || fail "shortcut working folder"

step "Explorer's menu: Hash, Verify and Shred with Tallyhash for every file"
# verb | label | option
verbs=$'Tallyhash.Hash|Hash with Tallyhash|--hash\nTallyhash.Verify|Verify with Tallyhash|--verify\nTallyhash.Shred|Shred with Tallyhash|--shred'
verb_value() { wine reg query "HKLM\\Software\\Classes\\*\\shell\\$1" /ve 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ *//p'; }
while IFS='|' read -r verb label option; do
  got="$(verb_value "$verb")"
  [ "$got" = "$label" ] || fail "verb $verb is labelled '$got', want '$label'"
  got="$(verb_value "$verb\\command")"
  want="\"C:\\Program Files\\Tallyhash\\tallyhash.exe\" $option \"%1\""
  echo "$verb: $got"
  [ "$got" = "$want" ] || fail "verb $verb runs '$got', want '$want'"
done <<<"$verbs"

step "tallyhash-cli: hash a file, check a sum file"
cli_exe="$install_dir/tallyhash-cli.exe"
[ -e "$cli_exe" ] || fail "installed file missing: tallyhash-cli.exe"
mkdir -p "$work/cli"
printf 'Tallyhash from a Windows console\n' > "$work/cli/proof file.txt"
printf 'abc' > "$work/cli/abc.txt"
printf 'non-ASCII name' > "$work/cli/café.txt"
want="$(cd "$work/cli" && sha256sum 'proof file.txt' abc.txt café.txt)"
# A console program: its lines come through the pipe (with Windows line ends);
# names reach it through the wide command line and come back as UTF-8.
got="$(cd "$work/cli" && wine "$cli_exe" 'proof file.txt' abc.txt café.txt 2> "$work/cli-hash.err" | tr -d '\r')" ||
  { cat "$work/cli-hash.err"; fail "tallyhash-cli.exe could not hash the files"; }
echo "$got"
[ "$got" = "$want" ] || fail "tallyhash-cli.exe printed '$got', sha256sum '$want'"
# Its own output as a sum file, CRLF line ends and all, plus a CRC32 line in the
# usual order and a line for a file that has changed.
(cd "$work/cli" && wine "$cli_exe" 'proof file.txt' > ours.sums && printf '352441c2  abc.txt\r\n' >> ours.sums &&
   printf '%s  abc.txt\n' "$(printf 'abd' | sha256sum | cut -d' ' -f1)" >> ours.sums)
status=0
got="$(cd "$work/cli" && wine "$cli_exe" -c ours.sums 2> "$work/cli-check.err" | tr -d '\r')" || status=$?
echo "$got"
tr -d '\r' < "$work/cli-check.err"
[ "$got" = "$(printf 'proof file.txt: OK (SHA-256)\nabc.txt: OK (CRC32)\nabc.txt: FAILED')" ] ||
  fail "tallyhash-cli.exe -c printed '$got'"
[ "$status" -eq 1 ] || fail "tallyhash-cli.exe -c ended with status $status, want 1 for the changed file"
grep -q 'WARNING: 1 computed checksum did NOT match' "$work/cli-check.err" ||
  fail "tallyhash-cli.exe -c gave no summary warning"
# In each language the package has a catalog for (and this machine a locale
# for Wine to take): the same lines on stdout, the warning in that language.
checked="$got"
for po in "$root"/po/*.po; do
  [ -e "$po" ] || continue
  lang="$(basename "$po" .po)"
  loc="$(locale -a 2>/dev/null | grep -i -m1 "^${lang}_.*\.utf-\?8$" || true)"
  [ -n "$loc" ] || { echo "skipped: $lang: no locale for it on this machine"; continue; }
  status=0
  got="$(cd "$work/cli" && LANG="$loc" LC_ALL="$loc" wine "$cli_exe" -c ours.sums 2> "$work/cli-check-$lang.err" |
           tr -d '\r')" || status=$?
  [ "$got" = "$checked" ] || fail "tallyhash-cli.exe -c under $loc printed '$got', under C '$checked'"
  [ "$status" -eq 1 ] || fail "tallyhash-cli.exe -c under $loc ended with status $status"
  warning="$(tr -d '\r' < "$work/cli-check-$lang.err" | tail -n 1)"
  echo "$lang: $warning"
  [ -n "$warning" ] && ! grep -q 'WARNING: 1 computed checksum did NOT match' "$work/cli-check-$lang.err" ||
    fail "tallyhash-cli.exe -c under $loc did not speak its language: '$warning'"
done
# A line with a tab between digest and name, as many Windows tools write it.
printf '%s\tabc.txt\r\n' "$(printf 'abc' | sha256sum | cut -d' ' -f1)" > "$work/cli/tab.sums"
got="$(cd "$work/cli" && wine "$cli_exe" -c tab.sums 2> "$work/cli-tab.err" | tr -d '\r')" ||
  { tr -d '\r' < "$work/cli-tab.err"; fail "tallyhash-cli.exe -c failed on a tab-separated line"; }
[ "$got" = "abc.txt: OK (SHA-256)" ] || fail "tallyhash-cli.exe -c of a tab-separated line printed '$got'"
# A folder: every file under it, sorted by name at each level, names as
# reached from the argument; the listing checks back.
mkdir -p "$work/cli/folder/deeper"
printf 'one' > "$work/cli/folder/one.txt"
printf 'two' > "$work/cli/folder/deeper/two.txt"
got="$(cd "$work/cli" && wine "$cli_exe" -r folder 2> "$work/cli-folder.err" | tr -d '\r')" ||
  { tr -d '\r' < "$work/cli-folder.err"; fail "tallyhash-cli.exe -r could not hash the folder"; }
echo "$got"
want="$(printf '%s  folder/deeper/two.txt\n%s  folder/one.txt' \
          "$(printf 'two' | sha256sum | cut -d' ' -f1)" "$(printf 'one' | sha256sum | cut -d' ' -f1)")"
# Either separator is a true name on Windows; the digests and the order must hold.
[ "$(printf '%s' "$got" | tr '\\' '/')" = "$want" ] || fail "tallyhash-cli.exe -r printed '$got', want '$want'"
printf '%s\n' "$got" > "$work/cli/folder.sums"
got="$(cd "$work/cli" && wine "$cli_exe" -c folder.sums 2> "$work/cli-folder-check.err" | tr -d '\r')" ||
  { tr -d '\r' < "$work/cli-folder-check.err"; fail "tallyhash-cli.exe -c of its folder listing failed"; }
[ "$(printf '%s' "$got" | tr '\\' '/')" = "$(printf 'folder/deeper/two.txt: OK (SHA-256)\nfolder/one.txt: OK (SHA-256)')" ] ||
  fail "tallyhash-cli.exe -c of its folder listing printed '$got'"
# Some of the later algorithms, each against its reference tool.
for check in "sha3-256:python3 -c 'import hashlib,sys;print(hashlib.sha3_256(open(sys.argv[1],\"rb\").read()).hexdigest())'" \
            "blake2b:b2sum" "blake3:b3sum" "xxh128:xxhsum -H2"; do
  alg="${check%%:*}"; ref="${check#*:}"
  want="$(cd "$work/cli" && eval "$ref abc.txt" | cut -d' ' -f1)"
  got="$(cd "$work/cli" && wine "$cli_exe" -a "$alg" abc.txt 2>/dev/null | tr -d '\r' | cut -d' ' -f1)"
  [ -n "$want" ] && [ "$got" = "$want" ] || fail "tallyhash-cli.exe -a $alg printed '$got', its reference '$want'"
done

step "tallyhash-cli: signed sums files, the table of cases"
# The lists, keys and cases.tsv are made here by the real gpg, minisign and
# signify; the installed tallyhash-cli.exe checks every case from the fixture
# folder, as tests/script_cli_signed.sh does on Linux (the checks are shared).
# Paths reach it as Windows names (Wine's drive Z: is /) and its output is read
# in the manifest's terms: no CR before the line ends, and a Windows name of a
# path, either separator, as the Unix name it stands for. Wine itself says on
# the program's standard error that it cannot read the device behind Z: (in a
# container) when asked for the volume's label: that line alone is dropped.
signed="$work/signed"
mkdir -p "$signed/runs"
mkdir -m 700 "$signed/emptyhome"
bash "$root/tests/support/make_signed_lists.sh" "$signed/fx" > "$signed/make.log" 2>&1 ||
  { tail -30 "$signed/make.log"; fail "tests/support/make_signed_lists.sh could not make the signed lists"; }
[ "$(winepath -w / 2>/dev/null | tr -d '\r')" = "Z:\\" ] || fail "Wine's drive Z: is not /"
(
  cd "$signed/fx" || exit 1
  # As on Linux: every case runs, whatever the one before it gave.
  set +e
  failures=0
  fail() { echo "FAIL: $*" >&2; failures=1; }
  ok() { echo "ok: $*"; }
  signed_cli=(wine "$cli_exe")
  signed_retry_on='wine client error|^wine: .*server'
  signed_env=()
  signed_runs="$signed/runs"
  signed_empty="$signed/emptyhome"
  signed_path() { local name="Z:$1"; printf '%s' "${name//\//\\}"; }
  signed_filter() {
    tr -d '\r' | grep -v '^wine: Read access denied for device .*, FS volume label and serial are not available\.$' |
      sed -e 's|\\|/|g' -e 's|Z:/|/|g'
  }
  # shellcheck source-path=SCRIPTDIR source=../../tests/support/signed_cases.sh
  . "$root/tests/support/signed_cases.sh"
  signed_check_cases
  exit "$failures"
) || fail "tallyhash-cli.exe on signed sums files (its output for each case: $signed/runs)"
echo "skipped: the distribution's keyrings (/usr/share/keyrings): Tallyhash for Windows has none to look in"
echo "skipped: the check that no other program is started, which needs strace on a Linux build"

window=""
find_window() {
  window=""
  for _ in $(seq 120); do
    window="$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -1 || true)"
    [ -n "$window" ] && return 0
    sleep 0.5
  done
  return 1
}

# Waits for a visible window whose title matches, and gives its id.
wait_for() {
  local id
  for _ in $(seq "${2:-60}"); do
    id="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)"
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.5
  done
  return 1
}

press() {
  timeout 5 xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1" 2>/dev/null || true
  sleep 0.3
  shift
  xdotool key --delay 150 "$@"
}

# The menu bar and the toolbar: the top band of the client area.
toolbar_band() {
  # Wine may replace the X window behind a frame while it settles: look again.
  find_window || fail "the window went away"
  timeout 30 import -window "$window" "$work/$1-window.png" || fail "no screenshot of the window"
  convert "$work/$1-window.png" -crop "x90+0+0" +repage "$work/$1-toolbar.png"
}

step "start from the shortcut"
wine start /wait 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Tallyhash\Tallyhash.lnk' \
  > "$work/run.log" 2>&1 &
run_pid=$!
pids+=("$run_pid")
find_window || fail "no window titled Tallyhash Hashing Utility"
echo "window $window"
sleep 3
toolbar_band with-images
# The window's icons come from the executable's icon group "aaaa"; Wine hands
# them to X as _NET_WM_ICON.
icon_sizes="$(xprop -id "$window" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | sort -u | tr '\n' ' ' || true)"
echo "window icons: $icon_sizes"
[[ "$icon_sizes" == *"Icon (16 x 16)"* && "$icon_sizes" == *"Icon (32 x 32)"* ]] ||
  fail "the window has not got the 16 and 32 pixel icons of its resources"

step "SHA-256 of a text through Alt-T"
text="Tallyhash under Wine 2026"
expected="$(printf '%s' "$text" | sha256sum | cut -d' ' -f1)"
# The chooser has the focus at start; SHA-256 is the seventh entry after
# "Select Hashing Algorithm".
press "$window" Down Down Down Down Down Down Down
press "$window" alt+t
entry="$(wait_for '^Text entry\.\.\.$')" || fail "no Text entry... dialog"
xdotool windowfocus "$entry" 2>/dev/null || true
sleep 0.5
xdotool type --delay 60 "$text"
sleep 0.3
xdotool key Return
result="$(wait_for '^Result\.\.\.$')" || fail "no Result... box"
timeout 30 import -window "$result" "$work/result-box.png" || true
# No is the default button: answer Yes by its mnemonic, else move to it.
copied=""
for keys in "y" "alt+y" "Left Return"; do
  # shellcheck disable=SC2086
  press "$result" $keys
  copied="$(wait_for '^Message$' 16)" && break
  xdotool search --onlyvisible --name '^Result\.\.\.$' > /dev/null 2>&1 || break
done
[ -n "$copied" ] || fail "no box confirming the copy"
# Wine offers the text as UTF8_STRING once the owner has published it.
got=""
for _ in $(seq 20); do
  got="$(timeout 5 xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null || true)"
  [ -n "$got" ] && break
  sleep 0.5
done
press "$copied" Return
echo "clipboard: $got"
echo "expected:  $expected"
[ "$got" = "$expected" ] || fail "the digest read from the clipboard is not SHA-256 of the text"

step "Alt-F4"
sleep 1
press "$window" alt+F4
status=0
timeout 60 tail --pid="$run_pid" -f /dev/null || fail "the program did not end after Alt-F4"
wait "$run_pid" || status=$?
echo "exit status $status"
[ "$status" -eq 0 ] || fail "exit status $status"

step "the same program where no images folder is"
mkdir -p "$work/empty"
(cd "$work/empty" && wine "$install_dir/tallyhash.exe") > "$work/run-empty.log" 2>&1 &
empty_pid=$!
pids+=("$empty_pid")
find_window || fail "no window in the run without images"
sleep 3
toolbar_band without-images
press "$window" alt+F4
timeout 60 tail --pid="$empty_pid" -f /dev/null || fail "the second run did not end after Alt-F4"
differing="$(compare -metric AE "$work/with-images-toolbar.png" "$work/without-images-toolbar.png" null: 2>&1 || true)"
colours_with="$(convert "$work/with-images-toolbar.png" -unique-colors -format '%w' info:)"
colours_without="$(convert "$work/without-images-toolbar.png" -unique-colors -format '%w' info:)"
echo "toolbar: $differing pixels differ; $colours_with colours with images, $colours_without without"
[ "${differing%%.*}" -gt 500 ] && [ "$colours_with" -gt $((colours_without + 20)) ] ||
  fail "the toolbar pictures were not loaded"

step "a file on the command line, as Explorer's Shred gives it"
# The window lists the file in Shred mode: Process then asks to confirm
# (without a file it would say that none was selected). Answered No.
printf 'keep me' > "$work/cli/shred me.txt"
# Started elsewhere, as Explorer does, with the file's Windows name.
(cd "$work" && wine "$install_dir/tallyhash.exe" --shred "$(winepath -w "$work/cli/shred me.txt")") \
  > "$work/run-file.log" 2>&1 &
file_pid=$!
pids+=("$file_pid")
find_window || fail "no window for tallyhash.exe --shred FILE"
sleep 3
# The chooser has the focus at start; the status text follows it in the tab
# order, then the Process button.
press "$window" Tab Tab Return
proceed="$(wait_for '^Proceed\?$' 30)" || fail "Process did not ask to shred the file given on the command line"
press "$proceed" n
sleep 1
[ -e "$work/cli/shred me.txt" ] || fail "the file was shredded although the answer was No"
press "$window" alt+F4
timeout 60 tail --pid="$file_pid" -f /dev/null || fail "the run with a file did not end after Alt-F4"

step "silent uninstall"
wine "$install_dir/uninstall.exe" /S
wineserver -w
sleep 2
[ ! -e "$install_dir/tallyhash.exe" ] && [ ! -e "$install_dir/tallyhash-cli.exe" ] && [ ! -e "$shortcut" ] ||
  fail "the uninstaller left the program behind"
while IFS='|' read -r verb label option; do
  wine reg query "HKLM\\Software\\Classes\\*\\shell\\$verb" > /dev/null 2>&1 &&
    fail "the uninstaller left Explorer's verb $verb behind"
done <<<"$verbs"
# Only ours: the class of every file stays.
wine reg query 'HKLM\Software\Classes\*' > /dev/null 2>&1 || fail "the uninstaller removed the class of every file"

step "Wine proof passed"
