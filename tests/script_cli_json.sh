#!/usr/bin/env bash
# tallyhash-cli --json on real files, read back with Python's json: hashing,
# -c, --verify and --audit give one object per line with fixed keys and
# result words; names with a comma, a quote and a line feed come out as text,
# a name that is not UTF-8 (byte 0xff) as its bytes; the output is the same
# in every language; without --json nothing changes.
# Usage: script_cli_json.sh <built tallyhash>; the command line is taken from
# $TALLYHASH_CLI, else beside the window's binary.
set -uo pipefail

cli="$(readlink -f "${TALLYHASH_CLI:-$(dirname "$(readlink -f "$1")")/tallyhash-cli}")"
[ -x "$cli" ] || { echo "FAIL: no tallyhash-cli at $cli" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

python3 - "$cli" <<'PY'
import hashlib, json, os, subprocess, sys

cli = sys.argv[1]
failures = 0

def fail(what):
    global failures
    failures += 1
    print("FAIL: " + what, file=sys.stderr)

def run(args, env=None, cwd=None):
    return subprocess.run([cli] + args, capture_output=True, env=env, cwd=cwd)

def objects(output, what):
    """Every line of output as a JSON object; a line that is none fails."""
    rows = []
    if output and not output.endswith(b"\n"):
        fail("%s: the last line has no line end: %r" % (what, output[-80:]))
    for line in output.split(b"\n")[:-1] if output else []:
        try:
            rows.append(json.loads(line.decode("utf-8")))
        except (UnicodeDecodeError, ValueError) as error:
            fail("%s: a line that is no JSON object: %r (%s)" % (what, line, error))
    return rows

def name_of(row):
    """The name's bytes, from its text or from its bytes field."""
    if "name_bytes" in row:
        if "name" in row:
            fail("both name and name_bytes in %r" % row)
        return bytes(row["name_bytes"])
    return row["name"].encode("utf-8")

KEYS = {"name", "algorithm", "digest", "result", "reason"}

def check_keys(rows, what):
    for row in rows:
        if "summary" in row or "updated" in row:
            continue
        keys = set(row) - {"name_bytes", "from", "from_bytes"} | ({"name"} if "name_bytes" in row else set())
        if keys != KEYS:
            fail("%s: keys %s" % (what, sorted(row)))

odd = b'co,m"ma\nline'
not_text = b"b\xff"
files = {b"a.txt": b"abc", odd: b"odd", not_text: b"not text", b"\xc3\xa9t\xc3\xa9.txt": b"summer"}
for name, content in files.items():
    with open(name, "wb") as f:
        f.write(content)
sha = {name: hashlib.sha256(c).hexdigest() for name, c in files.items()}
md5 = {name: hashlib.md5(c).hexdigest() for name, c in files.items()}

# --- Hashing: one object per file and algorithm, in argument order -------
names = list(files) + [b"gone.txt"]
got = run(["--json", "-a", "sha256,md5"] + [os.fsdecode(n) for n in names])
rows = objects(got.stdout, "hashing")
check_keys(rows, "hashing")
expected = []
for name in names:
    for algorithm, table in (("SHA-256", sha), ("MD5", md5)):
        if name in files:
            expected.append((name, algorithm, table[name], "OK", ""))
        else:
            expected.append((name, algorithm, "", "UNREADABLE", "No such file or directory"))
seen = [(name_of(r), r["algorithm"], r["digest"], r["result"], r["reason"]) for r in rows]
if seen != expected:
    fail("hashing rows:\n  got      %r\n  expected %r" % (seen, expected))
if got.returncode != 1:
    fail("hashing with a file gone: exit status %d" % got.returncode)
if b"gone.txt" not in got.stderr:
    fail("hashing: the message about the file gone stays on standard error")
# The form of a name that is not UTF-8: its bytes as numbers, no text field.
raw = [r for r in rows if "name_bytes" in r]
if not raw or raw[0]["name_bytes"] != [98, 255]:
    fail("a name with byte 0xff comes as name_bytes [98, 255]: %r" % raw[:1])

# --- -c, --verify: the result words, with and without --quiet ----------
with open("SUMS", "wb") as f:
    f.write(sha[b"a.txt"].encode() + b"  a.txt\n")
    f.write(b"0" * 64 + b"  \xc3\xa9t\xc3\xa9.txt\n")
    f.write(sha[b"a.txt"].encode() + b"  gone.txt\n")
    f.write(b"\\" + sha[odd].encode() + b"  co,m\"ma\\nline\n")
    f.write(sha[not_text].encode() + b"  b\xff\n")
    f.write(b"this is no line\n")
ok_rows = [(b"a.txt", "OK"), (odd, "OK"), (not_text, "OK")]
check_cases = [
    # what, arguments, expected (name, result) rows, summary, exit status
    ("-c", ["-c", "SUMS"],
     [(b"a.txt", "OK"), (b"\xc3\xa9t\xc3\xa9.txt", "FAILED"), (b"gone.txt", "MISSING"), (odd, "OK"), (not_text, "OK")],
     {"OK": 3, "FAILED": 1, "MISSING": 1, "IMPROPER": 1}, 1),
    ("-c --quiet", ["-c", "--quiet", "SUMS"],
     [(b"\xc3\xa9t\xc3\xa9.txt", "FAILED"), (b"gone.txt", "MISSING")],
     {"OK": 3, "FAILED": 1, "MISSING": 1, "IMPROPER": 1}, 1),
    ("-c --status", ["-c", "--status", "SUMS"], [], None, 1),
    ("--verify match", ["--verify", sha[b"a.txt"].upper(), "a.txt"], [(b"a.txt", "OK")], None, 0),
    ("--verify mismatch", ["--verify", md5[b"a.txt"][::-1], "-a", "md5", "a.txt"], [(b"a.txt", "FAILED")], None, 1),
    ("--verify gone", ["--verify", sha[b"a.txt"], "gone.txt"], [(b"gone.txt", "UNREADABLE")], None, 1),
]
for what, args, want, summary, status in check_cases:
    got = run(["--json"] + args)
    rows = objects(got.stdout, what)
    check_keys(rows, what)
    found = [(name_of(r), r["result"]) for r in rows if "summary" not in r]
    if found != want:
        fail("%s: rows %r, expected %r" % (what, found, want))
    summaries = [r["summary"] for r in rows if "summary" in r]
    if summary is not None and summaries != [summary]:
        fail("%s: summary %r, expected %r" % (what, summaries, summary))
    if summary is None and summaries:
        fail("%s: an unexpected summary %r" % (what, summaries))
    if got.returncode != status:
        fail("%s: exit status %d, expected %d" % (what, got.returncode, status))
    # The digest of a row with one is the file's own, by the algorithm named.
    for r in rows:
        if r.get("result") in ("OK", "FAILED") and r["digest"]:
            content = files[name_of(r)]
            made = hashlib.new(r["algorithm"].replace("-", "").lower(), content).hexdigest()
            if r["digest"] != made:
                fail("%s: digest of %r is %s, the file's is %s" % (what, name_of(r), r["digest"], made))
    print("ok: " + what)

# --- --audit: every status, MOVED with where from ----------------------
os.makedirs("arch/sub")
for name, content in ((b"keep.txt", b"kept"), (b"edit.txt", b"before"), (b"old.txt", b"moving"),
                      (b"gone.txt", b"going"), (b"sub/x\xff", b"raw")):
    with open(b"arch/" + name, "wb") as f:
        f.write(content)
if run(["--manifest", "arch/MANIFEST"]).returncode != 0:
    fail("--manifest")
with open("arch/edit.txt", "ab") as f:
    f.write(b" and after")
os.utime("arch/edit.txt", (1, 1))
os.rename("arch/old.txt", "arch/new-name.txt")
os.remove("arch/gone.txt")
with open("arch/fresh.txt", "wb") as f:
    f.write(b"fresh")
got = run(["--json", "--audit", "arch/MANIFEST"])
rows = objects(got.stdout, "--audit")
check_keys(rows, "--audit")
found = sorted((name_of(r), r["result"], r.get("from", "")) for r in rows if "summary" not in r)
want = sorted([(b"keep.txt", "OK", ""), (b"sub/x\xff", "OK", ""), (b"edit.txt", "CHANGED", ""),
               (b"new-name.txt", "MOVED", "old.txt"), (b"fresh.txt", "NEW", ""), (b"gone.txt", "MISSING", "")])
if found != want:
    fail("--audit rows %r, expected %r" % (found, want))
summaries = [r["summary"] for r in rows if "summary" in r]
if summaries != [{"OK": 2, "CHANGED": 1, "MOVED": 1, "NEW": 1, "MISSING": 1}]:
    fail("--audit summary %r" % summaries)
for r in rows:
    if r.get("result") == "CHANGED" and r["digest"] != hashlib.sha256(b"before and after").hexdigest():
        fail("--audit: a CHANGED row carries the digest now: %r" % r)
    if r.get("result") in ("OK", "CHANGED") and r["algorithm"] != "SHA-256":
        fail("--audit: the manifest's algorithm named: %r" % r)
print("ok: --audit")

# --- The same bytes in every language, and unchanged without --json ----
runs = [["--json", "-a", "sha256,md5", "a.txt", "gone.txt"], ["--json", "-c", "SUMS"],
        ["--json", "--audit", "arch/MANIFEST"], ["a.txt", os.fsdecode(odd)], ["-c", "SUMS"]]
for args in runs:
    outputs = set()
    for lang in ("C", "C.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"):
        env = dict(os.environ, LANG=lang, LC_ALL=lang, LANGUAGE=lang.split(".")[0])
        outputs.add(run(args, env=env).stdout)
    if len(outputs) != 1:
        fail("%s: the output changes with the language" % args)
for tool, args in (("sha256sum", ["a.txt", os.fsdecode(odd), os.fsdecode(not_text)]), ("sha256sum", ["-a", "sha256", "-c", "SUMS"])):
    ours = run(args)
    peer = subprocess.run([tool] + [a for a in args if a not in ("-a", "sha256")], capture_output=True)
    if ours.stdout != peer.stdout:
        fail("without --json the lines are %s's: %r against %r" % (tool, ours.stdout, peer.stdout))
print("ok: languages and plain lines")

# --- Usage ---------------------------------------------------------------
for what, args in (("--string", ["--json", "-s", "abc"]), ("--tag", ["--json", "--tag", "a.txt"]),
                   ("-z", ["--json", "-z", "a.txt"]), ("--shred", ["--json", "--shred", "-y", "a.txt"]),
                   ("--manifest", ["--json", "--manifest", "arch/M2"])):
    got = run(args)
    if got.returncode != 1 or got.stdout:
        fail("usage: --json with %s is taken" % what)
if not os.path.exists("a.txt"):
    fail("--json --shred shredded a file")

if failures:
    print("%d failure(s)" % failures, file=sys.stderr)
    sys.exit(1)
print("all JSON checks passed")
PY
