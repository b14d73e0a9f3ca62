# Sourced, not run: the checks of tallyhash-cli -c on the signed lists that
# make_signed_lists.sh made, shared by tests/script_cli_signed.sh (this
# machine's build) and scripts/windows/wine-proof.sh (the Windows build under
# Wine). The sourcing script, from the fixture folder, sets:
#   signed_cli     the command that starts tallyhash-cli (an array)
#   signed_retry_on  (optional) a pattern of the host's own failures on stderr:
#                  a run that shows it is made once more
#   signed_env     variables set for every run, NAME=VALUE (an array)
#   signed_runs    the folder that receives runs/NAME.{out,err,rc}
#   signed_empty   an empty GnuPG home, the one a run gets unless its case names another
#   signed_path    a function: a fixture path as the program is to be given it
#   signed_filter  a function, stdin to stdout: the program's output in the
#                  manifest's terms (line ends, the names of paths)
# and provides fail and ok; failures counts.
# shellcheck shell=bash disable=SC2154

# signed_run NAME LIST WORDS [MORE...]: tallyhash-cli -c LIST with the case's
# words ('-' none; GNUPGHOME=PATH sets that variable) and MORE.
signed_run() {
  local name="$1" list="$2" words="$3"
  shift 3
  local envs=("GNUPGHOME=$(signed_path "$signed_empty")") args=() w
  for w in $words; do
    case "$w" in
      -) ;;
      GNUPGHOME=*) envs=("GNUPGHOME=$(signed_path "${w#GNUPGHOME=}")") ;;
      /*) args+=("$(signed_path "$w")") ;;
      *) args+=("$w") ;;
    esac
  done
  local status attempt
  for attempt in 1 2; do
    status=0
    env "${signed_env[@]}" "${envs[@]}" timeout 120 "${signed_cli[@]}" -c "$list" "${args[@]}" "$@" \
      >"$signed_runs/$name.raw-out" 2>"$signed_runs/$name.raw-err" || status=$?
    # A host may break under the program (Wine's client losing its server
    # connection): such a run is made once more, and only once.
    [ -n "${signed_retry_on:-}" ] && [ "$attempt" = 1 ] && grep -qE "$signed_retry_on" "$signed_runs/$name.raw-err" ||
      break
    echo "note: $name: the host failed ($(grep -m1 -E "$signed_retry_on" "$signed_runs/$name.raw-err")); run again" >&2
  done
  signed_filter <"$signed_runs/$name.raw-out" >"$signed_runs/$name.out"
  signed_filter <"$signed_runs/$name.raw-err" >"$signed_runs/$name.err"
  echo "$status" >"$signed_runs/$name.rc"
}

signed_peer_of() { grep -F "# $1 peer: " cases.tsv | sed 's/^# [^ ]* peer: //'; }

signed_show() {  # NAME: what tallyhash-cli printed, for a failure message
  echo "    exit $(cat "$signed_runs/$1.rc"); stderr:" >&2
  head -n 8 "$signed_runs/$1.err" | sed 's/^/      /' >&2
  echo "    stdout:" >&2
  head -n 8 "$signed_runs/$1.out" | sed 's/^/      /' >&2
  echo "    the peer said: $(signed_peer_of "${1%--signed}")" >&2
}

# Every case of cases.tsv as it says, the further checks of more-checks.tsv,
# and every case again with --signed: a good signature from a trusted key, or
# nothing is reported OK.
signed_check_cases() {
  local name list words errpat status outpat before got stream how pattern file found stray
  while IFS=$'\t' read -r name list words errpat status outpat; do
    case "$name" in '#'* | '') continue ;; esac
    before=$failures
    signed_run "$name" "$list" "$words"
    got="$(cat "$signed_runs/$name.rc")"
    [ "$got" = "$status" ] || fail "$name: exit status: expected $status, got $got"
    grep -Eq -- "$errpat" "$signed_runs/$name.err" || fail "$name: standard error: expected a line matching: $errpat"
    if [ "$outpat" != - ]; then
      grep -Eq -- "$outpat" "$signed_runs/$name.out" || fail "$name: standard output: expected a line matching: $outpat"
    fi
    # Every line on standard error is tallyhash-cli's own (none from a library).
    stray="$(grep -v '^tallyhash-cli: ' "$signed_runs/$name.err" | head -n 1)"
    [ -z "$stray" ] || fail "$name: standard error has a line that is not tallyhash-cli's: $stray"
    case "$name" in
      bad-*) # the files all match: the exit status is the signature's alone
        ! grep -q 'FAILED' "$signed_runs/$name.out" || fail "$name: a file FAILED where all match" ;;
    esac
    [ "$failures" -eq "$before" ] || signed_show "$name"
    [ "$failures" -eq "$before" ] && ok "$name"
  done <cases.tsv

  while IFS=$'\t' read -r name stream how pattern; do
    case "$name" in '#'* | '') continue ;; esac
    case "$stream" in stdout) file="$signed_runs/$name.out" ;; *) file="$signed_runs/$name.err" ;; esac
    if grep -Eq -- "$pattern" "$file"; then found=has; else found=lacks; fi
    [ "$found" = "$how" ] || {
      fail "$name: $stream should $([ "$how" = has ] && echo have || echo lack) a line matching: $pattern"
      signed_show "$name"
    }
  done <more-checks.tsv

  while IFS=$'\t' read -r name list words errpat status outpat; do
    case "$name" in '#'* | '') continue ;; esac
    before=$failures
    signed_run "$name--signed" "$list" "$words" --signed
    got="$(cat "$signed_runs/$name--signed.rc")"
    case "$name" in
      good-*)
        [ "$got" = "$status" ] || fail "$name --signed: exit status: expected $status, got $got"
        grep -Eq -- "$errpat" "$signed_runs/$name--signed.err" || fail "$name --signed: standard error: expected a line matching: $errpat"
        [ "$outpat" = - ] || grep -Eq -- "$outpat" "$signed_runs/$name--signed.out" || fail "$name --signed: standard output: expected a line matching: $outpat" ;;
      *)
        [ "$got" = 1 ] || fail "$name --signed: exit status: expected 1, got $got"
        grep -q 'no good signature from a trusted key' "$signed_runs/$name--signed.err" || fail "$name --signed: no line saying 'no good signature from a trusted key'"
        ! grep -q ': OK' "$signed_runs/$name--signed.out" || fail "$name --signed: a file was reported OK" ;;
    esac
    [ "$failures" -eq "$before" ] || signed_show "$name--signed"
    [ "$failures" -eq "$before" ] && ok "$name --signed"
  done <cases.tsv
}
