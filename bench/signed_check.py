#!/usr/bin/env python3
"""What checking a sums file's signature adds to tallyhash-cli -c.

    bench/signed_check.py [--cli build/tallyhash-cli] [--rounds 30] [--folder /tmp]

The lists, keys and signatures are made by the real gpg, minisign and signify
(tests/support/make_signed_lists.sh). For each kind, `tallyhash-cli -c LIST`
with its signature beside or inside it runs against `tallyhash-cli -c` of a
copy of the same list with no signature, in alternating order round after
round, so that a change in the machine's load hits both alike. Printed: the
median wall time of each and the median of the per-round differences (what
the signature adds), with the load before and after.

Kinds: OpenPGP detached with the key in the user's keyring (the usual case);
the same with the key given by --key; clearsigned; a key nobody holds (every
keyring of the machine, /usr/share/keyrings included, is searched); minisign;
signify embedded.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import tempfile
import time


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def timed(command, env, folder):
    """Wall time of one run from folder; a crash (not a verdict) ends the benchmark."""
    start = time.perf_counter()
    result = subprocess.run(command, env=env, cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    if result.returncode not in (0, 1):
        raise SystemExit(f"{command} ended with {result.returncode}")
    return elapsed


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(here)
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", default=os.path.join(root, "build", "tallyhash-cli"))
    parser.add_argument("--rounds", type=int, default=30)
    parser.add_argument("--folder", default=tempfile.gettempdir())
    args = parser.parse_args()
    cli = os.path.abspath(args.cli)

    work = tempfile.mkdtemp(prefix="tallyhash-bench-signed-", dir=args.folder)
    try:
        fx = os.path.join(work, "fx")
        subprocess.run(["bash", os.path.join(root, "tests", "support", "make_signed_lists.sh"), fx],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        empty = os.path.join(work, "emptyhome")
        os.mkdir(empty, 0o700)
        userhome = os.path.join(fx, "userhome")
        keys = os.path.join(fx, "keys")
        plain = os.path.join(work, "plain")
        os.mkdir(plain)
        # kind: (list, extra arguments, GNUPGHOME)
        kinds = {
            "OpenPGP, user keyring": ("ed-gpg.sums", [], userhome),
            "OpenPGP, --key": ("ed-gpg.sums", ["--key", os.path.join(keys, "ed.asc")], empty),
            "OpenPGP clearsigned": ("SHASUMS256.txt.asc", [], userhome),
            "OpenPGP, key not held": ("other.sums", [], empty),
            "minisign": ("mini.sums", ["--key", os.path.join(keys, "mini.pub")], empty),
            "signify embedded": ("SHA256.sig", ["--key", os.path.join(keys, "signify.pub")], empty),
        }
        print(f"load before: {load()}   rounds: {args.rounds}")
        print(f"{'kind':26} {'signed ms':>10} {'plain ms':>10} {'added ms':>10}")
        for kind, (listed, extra, home) in kinds.items():
            # The same lines with no signature: a clearsigned or embedded
            # list's signed text, else the list itself.
            signed_text = subprocess.run(["sed", "-n", "/^[0-9a-fA-F]\\{64\\}  \\|^SHA256 (/p",
                                          os.path.join(fx, listed)], capture_output=True, check=True).stdout
            copy = os.path.join(plain, listed.replace(".asc", "").replace(".sig", ".plain"))
            with open(copy, "wb") as out:
                out.write(signed_text)
            env = dict(os.environ, GNUPGHOME=home)
            signed_cmd = [cli, "-c", listed] + extra
            plain_cmd = [cli, "-c", copy]
            signed, unsigned, added = [], [], []
            for r in range(args.rounds):
                pair = [(signed_cmd, signed), (plain_cmd, unsigned)]
                if r % 2:
                    pair.reverse()
                for command, times in pair:
                    times.append(timed(command, env, fx))
                added.append(signed[-1] - unsigned[-1])
            print(f"{kind:26} {statistics.median(signed) * 1e3:10.1f} {statistics.median(unsigned) * 1e3:10.1f} "
                  f"{statistics.median(added) * 1e3:10.1f}")
        print(f"load after: {load()}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
