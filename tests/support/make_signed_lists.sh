#!/usr/bin/env bash
# make_signed_lists.sh DIR: signed sums lists for `tallyhash-cli -c`, made with
# the real signing tools (gpg, minisign, signify-openbsd), and a manifest of
# what tallyhash-cli should say about each.
#
# In DIR afterwards:
#   a.txt b.txt c.txt d.txt e.txt other.txt   the files the lists name
#   *.sums, SHASUMS256.txt*, Fedora-CHECKSUM, SHA256*.sig   the lists and
#       the signatures beside them (LIST.gpg/.asc/.sig/.sign/.minisig)
#   keys/      trusted public keys: OpenPGP armored (.asc) and binary (.gpg),
#              keys/trusted.gpg a binary keyring of all of them, minisign
#              (mini.pub) and signify (signify.pub); keys/notakey.asc is not a key
#   userhome/      a GnuPG home (pubring.kbx) holding the Ed25519 and RSA keys
#   userhome-gpg/  the same keys in a legacy keyring, pubring.gpg
#   gnupg/ secret/ the throwaway signing home and secret keys (not trusted)
#   peerhome/ peer-empty/  gpg's homes for the peer: the trusted keys; none
#   cases.tsv  one line a case, tab-separated, '#' lines are comments:
#       name, list, extra arguments ('-' for none; GNUPGHOME=PATH sets that
#       variable rather than being an argument; otherwise the runner points
#       GNUPGHOME at an empty home), expected standard error (grep -E),
#       expected exit status, expected standard output (grep -E, '-' for none).
#       Names starting "good-" are good signatures from a trusted key.
#       After each case a comment says what the real peer tool said.
#   more-checks.tsv  further checks on some cases: name, stdout|stderr,
#       has|lacks, pattern (grep -E).
# Lists name their files relative to DIR: run the checks from DIR.
#
# Runs without a terminal or standard input, in a few seconds, and never
# touches the user's own GnuPG home.
set -euo pipefail
exec </dev/null

[ $# -eq 1 ] || { echo "usage: $0 DIR" >&2; exit 2; }
mkdir -p "$1"
D="$(cd "$1" && pwd)"
[ -z "$(ls -A "$D")" ] || { echo "$0: $D is not empty" >&2; exit 2; }
for tool in gpg gpgconf minisign signify-openbsd sha256sum base64 od timeout; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing" >&2; exit 2; }
done
cd "$D"

mkdir -m 700 gnupg peerhome peer-empty userhome userhome-gpg secret
mkdir keys src
GH="$D/gnupg"
export GNUPGHOME="$GH"   # never the real ~/.gnupg, even by accident
stop_agents() {
  local home
  for home in "$GH" "$D/peerhome" "$D/peer-empty" "$D/userhome" "$D/userhome-gpg"; do
    gpgconf --homedir "$home" --kill all >/dev/null 2>&1 || true
  done
}
trap stop_agents EXIT

# gpg on the throwaway signing home; keys have no passphrase.
g() {
  gpg --homedir "$GH" --batch --no-tty --quiet --pinentry-mode loopback \
    --passphrase '' "$@"
}
fpr_of() { g --with-colons --list-keys "$1" | awk -F: '/^fpr:/ { print $10; exit }'; }
# The fingerprints of the primary key and its subkeys, in that order.
fprs_of() { g --with-colons --list-keys "$1" | awk -F: '/^fpr:/ { print $10 }'; }
# A fingerprint as a pattern: groups of four, one space between them (or two,
# as gpg prints the middle).
fpr_pat() { printf '%s\n' "$1" | sed -E 's/(....)/\1 /g; s/ $//; s/ / {1,2}/g'; }
# Upper or lower case of a hex string, as a pattern.
hex_pat() { printf '(%s|%s)' "$(printf '%s' "$1" | tr a-f A-F)" "$(printf '%s' "$1" | tr A-F a-f)"; }
# ERE-quote a literal (paths, user ids).
q() { printf '%s' "$1" | sed -E 's/[][\\.*^$+?(){}|]/\\&/g'; }

# --- data files and lists ---------------------------------------------------
printf 'alpha\n' >a.txt
printf 'bravo\n' >b.txt
printf 'charlie\n' >c.txt
printf 'delta\n' >d.txt
printf 'echo\n' >e.txt
printf 'a file that is not a list\n' >other.txt
gnu() { sha256sum -- "$@"; }        # hex  name
bsd() { sha256sum --tag -- "$@"; }  # SHA256 (name) = hex

# --- OpenPGP keys ------------------------------------------------------------
ED_UID='Tally Ed <ed@tallyhash.test>'
RSA_UID='Tally RSA <rsa@tallyhash.test>'
OTHER_UID='Tally Other <other@tallyhash.test>'
REV_UID='Tally Revoked <revoked@tallyhash.test>'
SUB_UID='Tally Subkey <subkey@tallyhash.test>'
EXP_UID='Tally Expired <expired@tallyhash.test>'
LATE_UID='Tally Late <late@tallyhash.test>'

g --quick-gen-key "$ED_UID" ed25519 sign never
g --quick-gen-key "$RSA_UID" rsa2048 sign never
g --quick-gen-key "$OTHER_UID" ed25519 sign never
g --quick-gen-key "$REV_UID" ed25519 sign never
# Primary key for certifying only; the signatures come from a subkey.
g --quick-gen-key "$SUB_UID" ed25519 cert never
ED="$(fpr_of "$ED_UID")"; RSA="$(fpr_of "$RSA_UID")"; OTHER="$(fpr_of "$OTHER_UID")"
REV="$(fpr_of "$REV_UID")"; SUB="$(fpr_of "$SUB_UID")"
g --quick-add-key "$SUB" ed25519 sign never
SUBSIGN="$(fprs_of "$SUB_UID" | sed -n 2p)"
[ -n "$SUBSIGN" ] || { echo "$0: no signing subkey was made" >&2; exit 1; }

# A key that expired after it signed: made on 2020-01-01 to last a year, the
# signature made on 2020-02-01 (gpg's --faked-system-time with '!' freezes its
# clock at that moment, for the key's creation and the signature alike).
g --faked-system-time '20200101T000000!' --quick-gen-key "$EXP_UID" ed25519 sign 1y
EXP="$(fpr_of "$EXP_UID")"

# A signature made after the key had expired. gpg refuses to sign with a key
# that has expired, so the order is turned round: the key is made on
# 2020-01-01 without an expiry date and signs with the clock set to
# 2023-01-01; then, with the clock set back to 2020-01-02, a new self-signature
# gives the key an expiry of one year (so 2021-01-02). That self-signature is
# the key's newest one, so the key as exported expired in 2021, two years
# before the signature was made.
g --faked-system-time '20200101T000000!' --quick-gen-key "$LATE_UID" ed25519 sign never
LATE="$(fpr_of "$LATE_UID")"

# --- minisign and signify keys -------------------------------------------------
minisign -G -W -p keys/mini.pub -s secret/mini.key >/dev/null
minisign -G -W -p secret/mini-other.pub -s secret/mini-other.key >/dev/null
signify-openbsd -G -n -p keys/signify.pub -s secret/signify.sec
signify-openbsd -G -n -p secret/signify-other.pub -s secret/signify-other.sec
# minisign prints a key id without its leading zeros: with or without them.
mini_id_pat() { printf '0*%s' "$(hex_pat "$(awk 'NR == 1 { sub(/^0+/, "", $NF); print $NF }' "$1")")"; }
MINI_ID="$(mini_id_pat keys/mini.pub)"
MINI_OTHER_ID="$(mini_id_pat secret/mini-other.pub)"
# A signify key number is the 8 bytes after "Ed" in the key; no tool shows it,
# so either byte order is taken, in either case.
keynum_pat() {
  local hex rev
  hex="$(sed -n 2p "$1" | base64 -d | od -An -tx1 -j2 -N8 | tr -d ' \n')"
  rev="$(printf '%s\n' "$hex" | sed -E 's/(..)/\1 /g' | tr ' ' '\n' | grep . | tac | tr -d '\n')"
  printf '(%s|%s)' "$(hex_pat "$hex")" "$(hex_pat "$rev")"
}
SFY_NUM="$(keynum_pat keys/signify.pub)"
SFY_OTHER_NUM="$(keynum_pat secret/signify-other.pub)"
TRUSTED_COMMENT='tallyhash fixture list'

# --- signatures ----------------------------------------------------------------
sig_bin() { g --local-user "$1" --detach-sign --output "$3" "$2"; }
sig_arm() { g --local-user "$1" --detach-sign --armor --output "$3" "$2"; }
sig_clear() { g --local-user "$1" --clearsign --output "$3" "$2"; }

# Ed25519, each detached form, and a binary key file / keyring to trust.
gnu a.txt b.txt >ed-gpg.sums;  sig_bin "$ED" ed-gpg.sums ed-gpg.sums.gpg
gnu a.txt b.txt >ed-sig.sums;  sig_bin "$ED" ed-sig.sums ed-sig.sums.sig
gnu a.txt b.txt >ed-asc.sums;  sig_arm "$ED" ed-asc.sums ed-asc.sums.asc
gnu a.txt b.txt >ed-sign.sums; sig_arm "$ED" ed-sign.sums ed-sign.sums.sign
# Node style: SHASUMS256.txt, its clearsigned copy SHASUMS256.txt.asc and a
# binary detached SHASUMS256.txt.sig; -c is given either the list or the .asc.
gnu a.txt b.txt c.txt >SHASUMS256.txt
sig_clear "$ED" SHASUMS256.txt SHASUMS256.txt.asc
sig_bin "$ED" SHASUMS256.txt SHASUMS256.txt.sig
# Fedora style: a CHECKSUM clearsigned by RSA, BSD tags inside.
bsd a.txt b.txt >src/Fedora-CHECKSUM
sig_clear "$RSA" src/Fedora-CHECKSUM Fedora-CHECKSUM
# RSA detached, binary .sig.
gnu a.txt c.txt >rsa-sig.sums; sig_bin "$RSA" rsa-sig.sums rsa-sig.sums.sig
gnu a.txt c.txt >rsa-asc.sums; sig_arm "$RSA" rsa-asc.sums rsa-asc.sums.asc
# Certify-only primary, signing subkey.
gnu a.txt b.txt >subkey.sums; sig_arm "$SUB" subkey.sums subkey.sums.asc
# Expired since; signed after expiry (see above for how).
gnu a.txt b.txt >expired.sums
g --faked-system-time '20200201T000000!' --local-user "$EXP" --detach-sign --output expired.sums.gpg expired.sums
gnu a.txt b.txt >late.sums
g --faked-system-time '20230101T000000!' --local-user "$LATE" --detach-sign --output late.sums.gpg late.sums
g --faked-system-time '20200102T000000!' --quick-set-expire "$LATE" 1y
# Revoked after signing: the revocation certificate gpg left in
# openpgp-revocs.d, with the ':' that guards it against a careless import taken off.
gnu a.txt b.txt >revoked.sums; sig_bin "$REV" revoked.sums revoked.sums.gpg
sed 's/^:-----BEGIN/-----BEGIN/' "$GH/openpgp-revocs.d/$REV.rev" | g --import
# A good signature, then a file changed: FAILED must still show.
printf 'delta\n' >d.txt
gnu a.txt d.txt >file-changed.sums; sig_bin "$ED" file-changed.sums file-changed.sums.gpg
printf 'delta, changed\n' >d.txt
# The list changed after it was signed; every file in it still matches.
gnu a.txt b.txt >changed.sums; sig_bin "$ED" changed.sums changed.sums.gpg
gnu c.txt >>changed.sums
# A signature over another file.
gnu a.txt b.txt >otherfile.sums; sig_bin "$ED" other.txt otherfile.sums.gpg
# A clearsigned list edited inside the signed part (the new line matches its file).
gnu a.txt b.txt >src/clear-changed.sums; sig_clear "$ED" src/clear-changed.sums src/clear-changed.sums.asc
sed "s/^$(sha256sum b.txt | cut -c1-64)  b.txt\$/$(gnu e.txt)/" src/clear-changed.sums.asc >clear-changed.sums.asc
! cmp -s src/clear-changed.sums.asc clear-changed.sums.asc || { echo "$0: the clearsigned list was not changed" >&2; exit 1; }
# Other signer (its key is in no trusted file).
gnu a.txt b.txt >other.sums; sig_bin "$OTHER" other.sums other.sums.gpg
gnu a.txt b.txt >src/other-clear.sums; sig_clear "$OTHER" src/other-clear.sums other-clear.sums.asc
# Clearsigned with a second clearsigned block appended (by the other key,
# naming e.txt), and clearsigned with a list line before the BEGIN line.
gnu a.txt b.txt >src/appended.sums; sig_clear "$ED" src/appended.sums src/appended.sums.asc
gnu e.txt >src/appended-extra.sums; sig_clear "$OTHER" src/appended-extra.sums src/appended-extra.sums.asc
cat src/appended.sums.asc src/appended-extra.sums.asc >appended.sums.asc
gnu a.txt b.txt >src/before.sums; sig_clear "$ED" src/before.sums src/before.sums.asc
{ gnu e.txt; echo; cat src/before.sums.asc; } >before.sums.asc
# Bad signature files.
gnu a.txt b.txt >truncated.sums; sig_bin "$ED" truncated.sums src/truncated.full
head -c "$(( $(stat -c %s src/truncated.full) / 2 ))" src/truncated.full >truncated.sums.gpg
gnu a.txt b.txt >garbage.sums; printf 'this is not a signature\n' >garbage.sums.sig
gnu a.txt b.txt >garbage-armor.sums
printf -- '-----BEGIN PGP SIGNATURE-----\n\nnot base64 at all!\n-----END PGP SIGNATURE-----\n' >garbage-armor.sums.asc
gnu a.txt b.txt >huge.sums; truncate -s 1G huge.sums.sig
gnu a.txt b.txt >unreadable.sums; mkdir unreadable.sums.asc

# minisign: prehashed (0.11's default) and legacy, changed, other key,
# truncated, over another file.
gnu a.txt b.txt >mini.sums
minisign -S -s secret/mini.key -m mini.sums -t "$TRUSTED_COMMENT" >/dev/null
gnu a.txt b.txt >mini-legacy.sums
minisign -S -l -s secret/mini.key -m mini-legacy.sums -t "$TRUSTED_COMMENT" >/dev/null
gnu a.txt b.txt >mini-changed.sums
minisign -S -s secret/mini.key -m mini-changed.sums -t "$TRUSTED_COMMENT" >/dev/null
gnu c.txt >>mini-changed.sums
gnu a.txt b.txt >mini-other.sums
minisign -S -s secret/mini-other.key -m mini-other.sums -t "$TRUSTED_COMMENT" >/dev/null
gnu a.txt b.txt >mini-truncated.sums
minisign -S -s secret/mini.key -m mini-truncated.sums -x src/mini-truncated.full -t "$TRUSTED_COMMENT" >/dev/null
head -n 2 src/mini-truncated.full >mini-truncated.sums.minisig
gnu a.txt b.txt >mini-otherfile.sums
minisign -S -s secret/mini.key -m other.txt -x mini-otherfile.sums.minisig -t "$TRUSTED_COMMENT" >/dev/null

# signify: detached and embedded (BSD tags, as signify -C reads), changed,
# other key, truncated.
gnu a.txt b.txt >signify.sums
signify-openbsd -S -s secret/signify.sec -m signify.sums -x signify.sums.sig
bsd a.txt b.txt >src/SHA256
signify-openbsd -S -e -s secret/signify.sec -m src/SHA256 -x SHA256.sig
gnu a.txt b.txt >signify-changed.sums
signify-openbsd -S -s secret/signify.sec -m signify-changed.sums -x signify-changed.sums.sig
gnu c.txt >>signify-changed.sums
bsd a.txt b.txt >src/SHA256-changed
signify-openbsd -S -e -s secret/signify.sec -m src/SHA256-changed -x SHA256-changed.sig
bsd c.txt >>SHA256-changed.sig
gnu a.txt b.txt >signify-other.sums
signify-openbsd -S -s secret/signify-other.sec -m signify-other.sums -x signify-other.sums.sig
gnu a.txt b.txt >signify-truncated.sums
signify-openbsd -S -s secret/signify.sec -m signify-truncated.sums -x src/signify-truncated.full
{ sed -n 1p src/signify-truncated.full; sed -n 2p src/signify-truncated.full | cut -c1-40; } >signify-truncated.sums.sig

# --- trusted key files and homes ---------------------------------------------------
for pair in "ed:$ED" "rsa:$RSA" "subkey:$SUB" "expired:$EXP" "late:$LATE" "revoked:$REV"; do
  g --armor --export "${pair#*:}" >"keys/${pair%%:*}.asc"
  g --export "${pair#*:}" >"keys/${pair%%:*}.gpg"
done
g --export "$ED" "$RSA" "$SUB" "$EXP" "$LATE" "$REV" >keys/trusted.gpg
printf 'this is not a key\n' >keys/notakey.asc
gpg --homedir "$D/userhome" --batch --no-tty --quiet --import keys/ed.gpg keys/rsa.gpg 2>/dev/null
[ -f userhome/pubring.kbx ] || { echo "$0: gpg made no pubring.kbx" >&2; exit 1; }
# A binary export is the legacy keyring format.
cat keys/ed.gpg keys/rsa.gpg >userhome-gpg/pubring.gpg
# The peer's home: every trusted key, nothing else.
gpg --homedir "$D/peerhome" --batch --no-tty --quiet --import keys/trusted.gpg 2>/dev/null

# --- peers ----------------------------------------------------------------------
# Each prints one line: what the real tool said, and its exit status.
one_line() { tr '\n' ' ' | sed -E 's/[[:space:]]+/ /g; s/ $//' | cut -c1-300; }
peer_gpg() {  # [HOME=dir] FILE...
  local home="$D/peerhome"
  case "$1" in HOME=*) home="${1#HOME=}"; shift ;; esac
  local out status tokens
  out="$(timeout 20 gpg --homedir "$home" --batch --no-tty --status-fd 1 --verify "$@" 2>&1)" && status=0 || status=$?
  tokens="$(printf '%s\n' "$out" | awk '$1 == "[GNUPG:]" && $2 ~ /SIG$|NO_PUBKEY|NODATA|KEYEXPIRED|KEYREVOKED|BADARMOR|UNEXPECTED|PLAINTEXT$/ { print $2 }' | sort -u | one_line)"
  printf 'gpg --verify: [%s] %s (exit %s)\n' "$tokens" \
    "$(printf '%s\n' "$out" | grep -v '^\[GNUPG:\]' | grep -E 'Good|BAD|Can.t|expired|revoked|not a detached|no valid|invalid|read error|NOTE|WARNING|packet' | one_line)" "$status"
}
peer_minisign() {  # PUB LIST [SIG]
  local out status
  out="$(timeout 20 minisign -V -p "$1" -m "$2" ${3:+-x "$3"} 2>&1)" && status=0 || status=$?
  printf 'minisign -V: %s (exit %s)\n' "$(printf '%s\n' "$out" | one_line)" "$status"
}
peer_signify() {  # PUB LIST SIG | -C PUB SIG
  local out status
  if [ "$1" = -C ]; then
    out="$(timeout 20 signify-openbsd -C -p "$2" -x "$3" 2>&1)" && status=0 || status=$?
    printf 'signify -C: %s (exit %s)\n' "$(printf '%s\n' "$out" | one_line)" "$status"
  else
    out="$(timeout 20 signify-openbsd -V -p "$1" -m "$2" -x "$3" 2>&1)" && status=0 || status=$?
    printf 'signify -V: %s (exit %s)\n' "$(printf '%s\n' "$out" | one_line)" "$status"
  fi
}

# --- the manifest -----------------------------------------------------------------
exec 3>cases.tsv 4>more-checks.tsv
printf '# name\tlist\targs\tstderr (grep -E)\texit\tstdout (grep -E) or -\n' >&3
printf '# name\tstream\thas|lacks\tpattern (grep -E)\n' >&4
# row NAME LIST ARGS STDERR EXIT STDOUT -- PEER COMMAND...
row() {
  local name="$1" list="$2" args="$3" err="$4" status="$5" out="$6"
  shift 7
  printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$name" "$list" "$args" "$err" "$status" "$out" >&3
  local said
  said="$("$@" 2>&1 || true)"
  printf '# %s peer: %s\n' "$name" "$said" >&3
  printf '%-28s %s\n' "$name" "$said" >&2
}
more() { printf '%s\t%s\t%s\t%s\n' "$@" >&4; }

P='^tallyhash-cli: '
K="$D/keys"
okab='^a\.txt: OK'
signed_by() {  # LIST UID FPR-PATTERN KEYFILE: a good OpenPGP line, to its end
  printf '%s%s: Signed by %s, fingerprint %s, key from %s' "$P" "$(q "$1")" "$(q "$2")" "$3" "$(q "$4")"
}
unknown_fpr() {  # LIST FPR
  printf '%s%s: Signed by a key you do not have: fingerprint %s.*; the list is not known to be genuine' "$P" "$(q "$1")" "$(fpr_pat "$2")"
}
bad() { printf '%s%s: BAD signature: the list was changed after it was signed' "$P" "$(q "$1")"; }
notsig() { printf '%s%s: .*%s is not a signature: .+' "$P" "$(q "$1")" "$(q "$2")"; }

# OpenPGP, good.
row good-ed-gpg ed-gpg.sums "--key $K/ed.asc" "$(signed_by ed-gpg.sums "$ED_UID" "$(fpr_pat "$ED")" "$K/ed.asc")\$" 0 "$okab" -- peer_gpg ed-gpg.sums.gpg ed-gpg.sums
row good-ed-sig ed-sig.sums "--key $K/ed.gpg" "$(signed_by ed-sig.sums "$ED_UID" "$(fpr_pat "$ED")" "$K/ed.gpg")\$" 0 "$okab" -- peer_gpg ed-sig.sums.sig ed-sig.sums
row good-ed-asc ed-asc.sums "--key $K/trusted.gpg" "$(signed_by ed-asc.sums "$ED_UID" "$(fpr_pat "$ED")" "$K/trusted.gpg")\$" 0 "$okab" -- peer_gpg ed-asc.sums.asc ed-asc.sums
row good-ed-sign ed-sign.sums "--key $K/rsa.asc --key $K/ed.asc" "$(signed_by ed-sign.sums "$ED_UID" "$(fpr_pat "$ED")" "$K/ed.asc")\$" 0 "$okab" -- peer_gpg ed-sign.sums.sign ed-sign.sums
row good-node-clearsigned SHASUMS256.txt.asc "--key $K/ed.asc" "$(signed_by SHASUMS256.txt.asc "$ED_UID" "$(fpr_pat "$ED")" "$K/ed.asc")\$" 0 '^c\.txt: OK' -- peer_gpg SHASUMS256.txt.asc
more good-node-clearsigned stderr lacks 'improperly formatted'
more good-node-clearsigned stdout lacks 'PGP|Hash:'
# The plain list, with the clearsigned copy and a binary signature beside it.
row good-node-beside SHASUMS256.txt "--key $K/ed.asc" "$(signed_by SHASUMS256.txt "$ED_UID" "$(fpr_pat "$ED")" "$K/ed.asc")\$" 0 '^c\.txt: OK' -- peer_gpg SHASUMS256.txt.sig SHASUMS256.txt
more good-node-beside stderr lacks 'BAD'
row good-fedora-clearsigned Fedora-CHECKSUM "--key $K/rsa.asc" "$(signed_by Fedora-CHECKSUM "$RSA_UID" "$(fpr_pat "$RSA")" "$K/rsa.asc")\$" 0 '^b\.txt: OK' -- peer_gpg Fedora-CHECKSUM
more good-fedora-clearsigned stderr lacks 'improperly formatted'
row good-rsa-sig rsa-sig.sums "--key $K/rsa.gpg" "$(signed_by rsa-sig.sums "$RSA_UID" "$(fpr_pat "$RSA")" "$K/rsa.gpg")\$" 0 '^c\.txt: OK' -- peer_gpg rsa-sig.sums.sig rsa-sig.sums
row good-rsa-asc rsa-asc.sums "--key $K/trusted.gpg" "$(signed_by rsa-asc.sums "$RSA_UID" "$(fpr_pat "$RSA")" "$K/trusted.gpg")\$" 0 '^c\.txt: OK' -- peer_gpg rsa-asc.sums.asc rsa-asc.sums
# The primary's fingerprint or the signing subkey's.
row good-subkey subkey.sums "--key $K/subkey.asc" "$(signed_by subkey.sums "$SUB_UID" "($(fpr_pat "$SUB")|$(fpr_pat "$SUBSIGN"))" "$K/subkey.asc")\$" 0 "$okab" -- peer_gpg subkey.sums.asc subkey.sums
# The same from a binary key file: a keyring that does not plainly hold the
# signing key is never loaded, and this one holds it as a subkey.
row good-subkey-binary subkey.sums "--key $K/subkey.gpg" "$(signed_by subkey.sums "$SUB_UID" "($(fpr_pat "$SUB")|$(fpr_pat "$SUBSIGN"))" "$K/subkey.gpg")\$" 0 "$okab" -- peer_gpg subkey.sums.asc subkey.sums
row good-expired-since expired.sums "--key $K/expired.asc" "$(signed_by expired.sums "$EXP_UID" "$(fpr_pat "$EXP")" "$K/expired.asc"); the key has expired since\$" 0 "$okab" -- peer_gpg expired.sums.gpg expired.sums
row good-ed-file-changed file-changed.sums "--key $K/ed.asc" "$(signed_by file-changed.sums "$ED_UID" "$(fpr_pat "$ED")" "$K/ed.asc")\$" 1 '^d\.txt: FAILED$' -- peer_gpg file-changed.sums.gpg file-changed.sums
more good-ed-file-changed stdout has "$okab"
row good-user-kbx ed-gpg.sums "GNUPGHOME=$D/userhome" "$(signed_by ed-gpg.sums "$ED_UID" "$(fpr_pat "$ED")" "$D/userhome/pubring.kbx")\$" 0 "$okab" -- peer_gpg "HOME=$D/userhome" ed-gpg.sums.gpg ed-gpg.sums
# A user keyring that cannot be read is named, never passed over in silence.
mkdir -p "$D/brokenhome/pubring.kbx"
row unreadable-user-keyring ed-gpg.sums "GNUPGHOME=$D/brokenhome" "${P}ed-gpg\.sums: The keyring $(q "$D/brokenhome/pubring.kbx") could not be read: it is a folder\$" 0 "$okab" -- echo "(no peer: a folder in place of a keyring)"
row good-user-pubring-gpg rsa-sig.sums "GNUPGHOME=$D/userhome-gpg" "$(signed_by rsa-sig.sums "$RSA_UID" "$(fpr_pat "$RSA")" "$D/userhome-gpg/pubring.gpg")\$" 0 '^c\.txt: OK' -- peer_gpg "HOME=$D/userhome-gpg" rsa-sig.sums.sig rsa-sig.sums
# Text outside the signed part: the signed part is good, the rest ignored.
row good-clear-appended appended.sums.asc "--key $K/ed.asc" "${P}appended\\.sums\\.asc: .*outside the signed part is ignored" 0 "$okab" -- peer_gpg appended.sums.asc
more good-clear-appended stderr has "$(signed_by appended.sums.asc "$ED_UID" "$(fpr_pat "$ED")" "$K/ed.asc")"
more good-clear-appended stdout lacks 'e\.txt'
row good-clear-before before.sums.asc "--key $K/ed.asc" "${P}before\\.sums\\.asc: .*outside the signed part is ignored" 0 "$okab" -- peer_gpg before.sums.asc
more good-clear-before stderr has "$(signed_by before.sums.asc "$ED_UID" "$(fpr_pat "$ED")" "$K/ed.asc")"
more good-clear-before stdout lacks 'e\.txt'

# OpenPGP, not good.
row expired-signed-late late.sums "--key $K/late.asc" "${P}late\\.sums: .*after the key expired: the list is not known to be genuine" 1 "$okab" -- peer_gpg late.sums.gpg late.sums
row revoked-ed revoked.sums "--key $K/revoked.asc" "${P}revoked\\.sums: .*whose key is revoked: the list is not known to be genuine" 1 "$okab" -- peer_gpg revoked.sums.gpg revoked.sums
row bad-changed changed.sums "--key $K/ed.asc" "$(bad changed.sums)" 1 '^c\.txt: OK' -- peer_gpg changed.sums.gpg changed.sums
row bad-other-file otherfile.sums "--key $K/ed.asc" "$(bad otherfile.sums)" 1 "$okab" -- peer_gpg otherfile.sums.gpg otherfile.sums
row bad-clear-changed clear-changed.sums.asc "--key $K/ed.asc" "$(bad clear-changed.sums.asc)" 1 '^e\.txt: OK' -- peer_gpg clear-changed.sums.asc
row unknown-other other.sums "--key $K/ed.asc" "$(unknown_fpr other.sums "$OTHER")" 0 "$okab" -- peer_gpg other.sums.gpg other.sums
row unknown-other-binary-keyring other.sums "--key $K/trusted.gpg" "$(unknown_fpr other.sums "$OTHER")" 0 "$okab" -- peer_gpg other.sums.gpg other.sums
row unknown-other-clearsigned other-clear.sums.asc - "$(unknown_fpr other-clear.sums.asc "$OTHER")" 0 "$okab" -- peer_gpg other-clear.sums.asc
row unknown-rsa-no-key rsa-sig.sums - "$(unknown_fpr rsa-sig.sums "$RSA")" 0 '^c\.txt: OK' -- peer_gpg "HOME=$D/peer-empty" rsa-sig.sums.sig rsa-sig.sums
row unknown-not-a-key-file ed-gpg.sums "--key $K/notakey.asc" "$(unknown_fpr ed-gpg.sums "$ED")" 0 "$okab" -- peer_gpg "HOME=$D/peer-empty" ed-gpg.sums.gpg ed-gpg.sums
row notsig-truncated truncated.sums "--key $K/ed.asc" "$(notsig truncated.sums truncated.sums.gpg)" 0 "$okab" -- peer_gpg truncated.sums.gpg truncated.sums
row notsig-garbage garbage.sums "--key $K/ed.asc" "$(notsig garbage.sums garbage.sums.sig)" 0 "$okab" -- peer_gpg garbage.sums.sig garbage.sums
row notsig-garbage-armor garbage-armor.sums "--key $K/ed.asc" "$(notsig garbage-armor.sums garbage-armor.sums.asc)" 0 "$okab" -- peer_gpg garbage-armor.sums.asc garbage-armor.sums
# (gpg --verify reads all of it, 4 s here, before giving up: signify answers at once.)
row notsig-huge huge.sums "--key $K/ed.asc" "$(notsig huge.sums huge.sums.sig)" 0 "$okab" -- peer_signify keys/signify.pub huge.sums huge.sums.sig
row unreadable-directory unreadable.sums "--key $K/ed.asc" "${P}unreadable\\.sums: The signature .*unreadable\\.sums\\.asc could not be read: .+" 0 "$okab" -- peer_gpg unreadable.sums.asc unreadable.sums

# minisign.
mini_good() { printf '%s%s: Signed by minisign key %s, key from %s; trusted comment: %s$' "$P" "$(q "$1")" "$MINI_ID" "$(q "$K/mini.pub")" "$(q "$TRUSTED_COMMENT")"; }
row good-minisign-prehashed mini.sums "--key $K/mini.pub" "$(mini_good mini.sums)" 0 "$okab" -- peer_minisign keys/mini.pub mini.sums
row good-minisign-legacy mini-legacy.sums "--key $K/mini.pub" "$(mini_good mini-legacy.sums)" 0 "$okab" -- peer_minisign keys/mini.pub mini-legacy.sums
row bad-minisign-changed mini-changed.sums "--key $K/mini.pub" "$(bad mini-changed.sums)" 1 '^c\.txt: OK' -- peer_minisign keys/mini.pub mini-changed.sums
row bad-minisign-other-file mini-otherfile.sums "--key $K/mini.pub" "$(bad mini-otherfile.sums)" 1 "$okab" -- peer_minisign keys/mini.pub mini-otherfile.sums
row unknown-minisign-other mini-other.sums "--key $K/mini.pub" "${P}mini-other\\.sums: Signed by a key you do not have: key id $MINI_OTHER_ID.*; the list is not known to be genuine" 0 "$okab" -- peer_minisign keys/mini.pub mini-other.sums
row notsig-minisign-truncated mini-truncated.sums "--key $K/mini.pub" "$(notsig mini-truncated.sums mini-truncated.sums.minisig)" 0 "$okab" -- peer_minisign keys/mini.pub mini-truncated.sums

# signify.
sfy_good() { printf '%s%s: Signed by signify key %s, key from %s$' "$P" "$(q "$1")" "$SFY_NUM" "$(q "$K/signify.pub")"; }
row good-signify-detached signify.sums "--key $K/signify.pub" "$(sfy_good signify.sums)" 0 "$okab" -- peer_signify keys/signify.pub signify.sums signify.sums.sig
row good-signify-embedded SHA256.sig "--key $K/signify.pub" "$(sfy_good SHA256.sig)" 0 "$okab" -- peer_signify -C keys/signify.pub SHA256.sig
more good-signify-embedded stderr lacks 'improperly formatted'
row bad-signify-changed signify-changed.sums "--key $K/signify.pub" "$(bad signify-changed.sums)" 1 '^c\.txt: OK' -- peer_signify keys/signify.pub signify-changed.sums signify-changed.sums.sig
row bad-signify-embedded-changed SHA256-changed.sig "--key $K/signify.pub" "$(bad SHA256-changed.sig)" 1 '^c\.txt: OK' -- peer_signify -C keys/signify.pub SHA256-changed.sig
row unknown-signify-other signify-other.sums "--key $K/signify.pub" "${P}signify-other\\.sums: Signed by a key you do not have: key number $SFY_OTHER_NUM.*; the list is not known to be genuine" 0 "$okab" -- peer_signify keys/signify.pub signify-other.sums signify-other.sums.sig
row notsig-signify-truncated signify-truncated.sums "--key $K/signify.pub" "$(notsig signify-truncated.sums signify-truncated.sums.sig)" 0 "$okab" -- peer_signify keys/signify.pub signify-truncated.sums signify-truncated.sums.sig

exec 3>&- 4>&-
echo "made in $D: cases.tsv, more-checks.tsv" >&2
