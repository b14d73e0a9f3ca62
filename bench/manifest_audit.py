#!/usr/bin/env python3
"""What an audit costs beside checking the same list with -c.

    bench/manifest_audit.py [--cli build/tallyhash-cli] [--files 100000] [--rounds 7]
                            [--large-mib 1024] [--folder /tmp] [--jobs N]

Two trees, each with a manifest made by `tallyhash-cli --manifest`: many small
files (1 KiB each, 1000 to a folder) and two large files. For each tree,
`tallyhash-cli --audit MANIFEST` runs against `tallyhash-cli -c MANIFEST` (the
manifest is a sums list: -c reads its digest lines and skips the size and time
comments) from the tree's folder, in alternating order round after round after
a warm-up round of each, so that the page cache and the machine's load treat
both alike. Printed: the median wall time of each, the ratio, and the load
before and after. Both read every file once from the cache; the audit also
walks the tree, looks at each file's size and time before and after the read,
and keeps its progress beside the manifest.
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


def timed(command, folder):
    start = time.perf_counter()
    result = subprocess.run(command, cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        raise SystemExit(f"{command} ended with {result.returncode}: {result.stderr.decode(errors='replace')}")
    return elapsed


def compare(cli, folder, rounds, jobs):
    extra = ["-j", str(jobs)] if jobs else []
    audit = [cli, "--audit", "MANIFEST", "--quiet"] + extra
    check = [cli, "-c", "MANIFEST", "--quiet"] + extra
    timed(audit, folder)
    timed(check, folder)
    audits, checks = [], []
    for r in range(rounds):
        pair = [(audits, audit), (checks, check)]
        if r % 2:
            pair.reverse()
        for times, command in pair:
            times.append(timed(command, folder))
    a, c = statistics.median(audits), statistics.median(checks)
    return a, c


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(here)
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", default=os.path.join(root, "build", "tallyhash-cli"))
    parser.add_argument("--files", type=int, default=100000)
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--large-mib", type=int, default=1024)
    parser.add_argument("--folder", default=tempfile.gettempdir())
    parser.add_argument("--jobs", type=int, default=0, help="-j for both (default: the command line's own)")
    args = parser.parse_args()
    cli = os.path.abspath(args.cli)

    work = tempfile.mkdtemp(prefix="tallyhash-bench-manifest-", dir=args.folder)
    try:
        small = os.path.join(work, "small")
        for i in range(args.files):
            sub = os.path.join(small, "%04d" % (i // 1000))
            if i % 1000 == 0:
                os.makedirs(sub)
            with open(os.path.join(sub, "f%06d" % i), "wb") as f:
                f.write(os.urandom(1024))
        large = os.path.join(work, "large")
        os.makedirs(large)
        for name in ("a.bin", "b.bin"):
            with open(os.path.join(large, name), "wb") as f:
                for _ in range(args.large_mib):
                    f.write(os.urandom(1 << 20))
        for tree in (small, large):
            subprocess.run([cli, "--manifest", os.path.join(tree, "MANIFEST")], check=True,
                           stdout=subprocess.DEVNULL)

        print(f"load before: {load()}; cores: {os.cpu_count()}; -j: {args.jobs or 'default'}")
        print(f"{'tree':<32} {'--audit':>10} {'-c':>10} {'ratio':>7}")
        for what, tree in ((f"{args.files} files of 1 KiB", small), (f"2 files of {args.large_mib} MiB", large)):
            a, c = compare(cli, tree, args.rounds, args.jobs)
            print(f"{what:<32} {a * 1000:>8.0f}ms {c * 1000:>8.0f}ms {a / c:>7.2f}")
        print(f"load after: {load()}; median of {args.rounds} alternating rounds after a warm-up round")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
