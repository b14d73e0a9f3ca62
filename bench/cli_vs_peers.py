#!/usr/bin/env python3
"""tallyhash-cli against the Debian peers that compute the same algorithms.

    bench/cli_vs_peers.py [--cli build/tallyhash-cli] [--rounds 3] [--folder /tmp]

1. Per algorithm, one 1 GiB file in the page cache: tallyhash-cli and every peer
   that has the algorithm (coreutils *sum, rhash, openssl dgst), run in
   alternating order round after round, so that a change in the machine's load
   hits all of them alike. Median wall time per command; MB/s of tallyhash-cli
   and of the fastest peer, and their ratio.
2. Eight files of 128 MiB: tallyhash-cli -j 2 against each peer given the same
   eight files (none of them hashes files in parallel).
3. Start-up: the median of `tallyhash-cli --string abc` over many runs.

Prints the machine's load before and after: the figures mean little without it.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

MiB = 1 << 20

# Peers per algorithm: a label and the command's arguments before the files.
PEERS = {
    "MD5": [("md5sum", ["md5sum"]), ("openssl", ["openssl", "dgst", "-md5"]), ("rhash", ["rhash", "--md5"])],
    "SHA-1": [("sha1sum", ["sha1sum"]), ("openssl", ["openssl", "dgst", "-sha1"]), ("rhash", ["rhash", "--sha1"])],
    "SHA-256": [("sha256sum", ["sha256sum"]), ("openssl", ["openssl", "dgst", "-sha256"]),
                ("rhash", ["rhash", "--sha256"])],
    "SHA-512": [("sha512sum", ["sha512sum"]), ("openssl", ["openssl", "dgst", "-sha512"]),
                ("rhash", ["rhash", "--sha512"])],
    "CRC32": [("rhash", ["rhash", "--crc32"])],
    "ADLER32": [],
    "RIPEMD-160": [("openssl", ["openssl", "dgst", "-ripemd160"]), ("rhash", ["rhash", "--ripemd160"])],
    "RIPEMD-256": [],
    "TIGER": [("rhash", ["rhash", "--tiger"])],
    "WHIRLPOOL": [("rhash", ["rhash", "--whirlpool"])],
    "SHA-224": [("sha224sum", ["sha224sum"]), ("openssl", ["openssl", "dgst", "-sha224"]),
                ("rhash", ["rhash", "--sha224"])],
    "SHA-384": [("sha384sum", ["sha384sum"]), ("openssl", ["openssl", "dgst", "-sha384"]),
                ("rhash", ["rhash", "--sha384"])],
    "SHA-512/256": [("openssl", ["openssl", "dgst", "-sha512-256"])],
    "SHA3-224": [("openssl", ["openssl", "dgst", "-sha3-224"]), ("rhash", ["rhash", "--sha3-224"])],
    "SHA3-256": [("openssl", ["openssl", "dgst", "-sha3-256"]), ("rhash", ["rhash", "--sha3-256"])],
    "SHA3-384": [("openssl", ["openssl", "dgst", "-sha3-384"]), ("rhash", ["rhash", "--sha3-384"])],
    "SHA3-512": [("openssl", ["openssl", "dgst", "-sha3-512"]), ("rhash", ["rhash", "--sha3-512"])],
    "BLAKE2b-512": [("b2sum", ["b2sum"]), ("openssl", ["openssl", "dgst", "-blake2b512"]),
                    ("rhash", ["rhash", "--blake2b"])],
    "BLAKE2s-256": [("openssl", ["openssl", "dgst", "-blake2s256"]), ("rhash", ["rhash", "--blake2s"])],
    # b3sum with its default threads (one per core) and with one thread: the
    # engine hashes one file on one thread.
    "BLAKE3": [("b3sum", ["b3sum"]), ("b3sum-1-thread", ["b3sum", "--num-threads", "1"])],
    "XXH3-64": [("xxhsum", ["xxhsum", "-H3"])],
    "XXH128": [("xxhsum", ["xxhsum", "-H2"])],
}


def make_file(path, size):
    if not (os.path.exists(path) and os.path.getsize(path) == size):
        with open(path, "wb") as out:
            left = size
            while left:
                block = os.urandom(min(left, 16 * MiB))
                out.write(block)
                left -= len(block)
    # Into the page cache.
    with open(path, "rb") as f:
        while f.read(16 * MiB):
            pass


def works(command):
    try:
        return subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
    except FileNotFoundError:
        return False


def timed(command):
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def alternate(commands, rounds):
    """Runs every command once per round, in turn; returns the median seconds of each."""
    times = {label: [] for label, _ in commands}
    for r in range(rounds):
        # Each round starts with another command, so none always goes first.
        order = commands[r % len(commands):] + commands[:r % len(commands)]
        for label, command in order:
            times[label].append(timed(command))
    return {label: statistics.median(t) for label, t in times.items()}


def uptime():
    return subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", default=os.path.join(os.path.dirname(__file__), "..", "build", "tallyhash-cli"))
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--folder", default="/tmp")
    parser.add_argument("--only", help="comma-separated algorithms")
    parser.add_argument("--skip-parallel", action="store_true")
    args = parser.parse_args()
    cli = os.path.abspath(args.cli)
    if not os.access(cli, os.X_OK):
        sys.exit(f"no tallyhash-cli at {cli}")

    print(f"load before: {uptime()}")
    print(f"cores: {os.cpu_count()}")
    big = os.path.join(args.folder, "tallyhash-bench-1GiB.bin")
    make_file(big, 1 << 30)
    algorithms = [a for a in PEERS if not args.only or a in args.only.split(",")]

    print(f"\n1 GiB in the page cache, median of {args.rounds} alternating rounds (MB/s = 10^6 bytes/s)")
    print(f"{'algorithm':<11} {'tallyhash-cli':>13} {'fastest peer':>22} {'ratio':>6}  other peers")
    for algorithm in algorithms:
        peers = [(label, command + [big]) for label, command in PEERS[algorithm] if works(command + ["/dev/null"])]
        commands = [("tallyhash-cli", [cli, "-a", algorithm, big])] + peers
        medians = alternate(commands, args.rounds)
        ours = (1 << 30) / medians["tallyhash-cli"] / 1e6
        line = f"{algorithm:<11} {ours:>13.0f}"
        if peers:
            rates = {label: (1 << 30) / medians[label] / 1e6 for label, _ in peers}
            best = max(rates, key=rates.get)
            others = ", ".join(f"{label} {rate:.0f}" for label, rate in rates.items() if label != best)
            line += f" {best + ' ' + format(rates[best], '.0f'):>22} {ours / rates[best]:>6.2f}  {others}"
        else:
            line += f" {'(no Debian peer)':>22}"
        print(line, flush=True)

    if not args.skip_parallel:
        files = []
        for i in range(8):
            path = os.path.join(args.folder, f"tallyhash-bench-128MiB-{i}.bin")
            make_file(path, 128 * MiB)
            files.append(path)
        print(f"\n8 files of 128 MiB, tallyhash-cli -j 2 against each peer on the same files,"
              f" median of {args.rounds} alternating rounds")
        print(f"{'algorithm':<11} {'tallyhash-cli -j 2':>18}  peers (MB/s; ratio ours/peer)")
        for algorithm in algorithms:
            peers = [(label, command + files) for label, command in PEERS[algorithm]
                     if works(command + ["/dev/null"])]
            if not peers:
                continue
            commands = [("tallyhash-cli", [cli, "-j", "2", "-a", algorithm] + files)] + peers
            medians = alternate(commands, args.rounds)
            total = 8 * 128 * MiB
            ours = total / medians["tallyhash-cli"] / 1e6
            cells = ", ".join(f"{label} {total / medians[label] / 1e6:.0f} ({medians[label] / medians['tallyhash-cli']:.2f})"
                              for label, _ in peers)
            print(f"{algorithm:<11} {ours:>18.0f}  {cells}", flush=True)

    runs = [timed([cli, "--string", "abc"]) for _ in range(60)]
    print(f"\nstart-up, tallyhash-cli --string abc: median {statistics.median(runs) * 1000:.1f} ms,"
          f" min {min(runs) * 1000:.1f} ms over {len(runs)} runs")
    print(f"load after: {uptime()}")


if __name__ == "__main__":
    main()
