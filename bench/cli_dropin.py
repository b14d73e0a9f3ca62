#!/usr/bin/env python3
"""tallyhash-cli as a drop-in for the *sum commands: what its rules cost.

    bench/cli_dropin.py [--cli build/tallyhash-cli] [--baseline OTHER-BUILD] [--rounds 5]
                        [--folder /tmp] [--only small,pinned,cores,two,large,ambiguous,jobs,list]

small      20,000 files of 1 KiB: tallyhash-cli (lines in batches into the pipe) against
           sha256sum and, with --baseline, another build of tallyhash-cli.
pinned     the same folder on two cores (taskset -c 0,1): sha256sum against
           tallyhash-cli -j 1 and with its default -j (as many as the cores it
           may run on), and the baseline's when given.
cores      the same folder on all the machine's cores: the default -j against
           -j 1, 2 and 4 (and the baseline's default).
two        one 1 GiB file in the page cache: -a sha256, -a md5 and
           -a sha256,md5 (one read, each algorithm on a core of its own).
large      one 1 GiB file, and two files of 256 MiB read at once (default -j),
           against the baseline's when given.
ambiguous  -c of a 1 GiB file's untagged line of 40 and 64 digits against the
           same line with -a naming its algorithm (the likeliest candidate is
           tried first; the others are read only on a mismatch).
jobs       1,000 files of 5 MiB: -j at the number of cores, 64 and 1024, time
           and peak memory (RSS, from /usr/bin/time).
list       -c of a 1,000,000-line list (69 MB) naming 8 small files over and
           over, against sha256sum -c of the same list, output to a pipe:
           time and peak memory.

Commands run in alternating order round after round, so that a change in the
machine's load hits all of them alike; medians are printed, with the load
before and after.
"""
import argparse
import os
import statistics
import subprocess
import time

MiB = 1 << 20


def make_file(path, size, seed=None):
    if not (os.path.exists(path) and os.path.getsize(path) == size):
        with open(path, "wb") as out:
            if seed:
                out.write(seed[:size])
            else:
                left = size
                while left:
                    block = os.urandom(min(left, 16 * MiB))
                    out.write(block)
                    left -= len(block)
    with open(path, "rb") as f:  # into the page cache
        while f.read(16 * MiB):
            pass


def run(command):
    """Wall seconds and peak RSS in MiB of one run. The peak comes from
    /usr/bin/time, whose child starts small: a child forked from this Python
    would count Python's own pages before its exec."""
    start = time.perf_counter()
    done = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, text=True)
    seconds = time.perf_counter() - start
    if done.returncode != 0:
        raise SystemExit(f"failed: {' '.join(command[:6])}...: {done.stderr[-300:]}")
    return seconds, int(done.stderr.strip().splitlines()[-1]) / 1024


def alternate(commands, rounds):
    times = {label: [] for label, _ in commands}
    peaks = {label: 0.0 for label, _ in commands}
    for r in range(rounds):
        order = commands[r % len(commands):] + commands[:r % len(commands)]
        for label, command in order:
            seconds, peak = run(command)
            times[label].append(seconds)
            peaks[label] = max(peaks[label], peak)
    return {label: (statistics.median(t), peaks[label]) for label, t in times.items()}


def uptime():
    return subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip()


def show(title, results, base=None):
    print(f"\n{title}   [{uptime()}]")
    for label, (seconds, peak) in results.items():
        ratio = f"  x{seconds / results[base][0]:.2f} of {base}" if base and label != base else ""
        print(f"  {label:<34} {seconds * 1000:9.1f} ms  peak {peak:7.1f} MiB{ratio}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", default=os.path.join(os.path.dirname(__file__), "..", "build", "tallyhash-cli"))
    parser.add_argument("--baseline", help="another tallyhash-cli build to compare with")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--folder", default="/tmp")
    parser.add_argument("--only", default="small,pinned,two,ambiguous,jobs,list")
    args = parser.parse_args()
    cli = os.path.abspath(args.cli)
    parts = args.only.split(",")
    root = os.path.join(args.folder, "tallyhash-cli-dropin-bench")
    os.makedirs(root, exist_ok=True)
    print(f"load at start: {uptime()}")

    if "small" in parts:
        folder = os.path.join(root, "small")
        os.makedirs(folder, exist_ok=True)
        seed = os.urandom(1024)
        names = [os.path.join(folder, f"f{i:05}") for i in range(20000)]
        for name in names:
            if not os.path.exists(name):
                with open(name, "wb") as out:
                    out.write(seed)
        # Through xargs, as a script would hand them over; output to a pipe.
        listing = os.path.join(root, "small.list")
        with open(listing, "w") as out:
            out.write("\0".join(names))
        def via_xargs(*command):
            return ["sh", "-c", f"xargs -0 {' '.join(command)} <{listing} | cat >/dev/null"]
        commands = [("sha256sum", via_xargs("sha256sum")),
                    ("tallyhash-cli -a sha256", via_xargs(cli, "-a", "sha256"))]
        if args.baseline:
            commands.append(("baseline -a sha256", via_xargs(os.path.abspath(args.baseline), "-a", "sha256")))
        show("20,000 files of 1 KiB (through xargs, into a pipe)", alternate(commands, args.rounds), "sha256sum")

    if "pinned" in parts:
        if "small" not in parts:
            raise SystemExit("pinned needs small (the folder and its list)")
        def pinned(*command):
            return ["taskset", "-c", "0,1"] + via_xargs(*command)
        commands = [("sha256sum", pinned("sha256sum")),
                    ("tallyhash-cli -a sha256 -j 1", pinned(cli, "-a", "sha256", "-j", "1")),
                    ("tallyhash-cli -a sha256", pinned(cli, "-a", "sha256"))]
        if args.baseline:
            base = os.path.abspath(args.baseline)
            commands += [("baseline -a sha256 -j 1", pinned(base, "-a", "sha256", "-j", "1")),
                         ("baseline -a sha256", pinned(base, "-a", "sha256"))]
        show("20,000 files of 1 KiB on two cores (taskset -c 0,1, through xargs, into a pipe)",
             alternate(commands, args.rounds), "sha256sum")

    if "cores" in parts:
        if "small" not in parts:
            raise SystemExit("cores needs small (the folder and its list)")
        cores = os.cpu_count() or 1
        commands = [("sha256sum", via_xargs("sha256sum")),
                    (f"tallyhash-cli -a sha256 (default -j, {cores} cores)", via_xargs(cli, "-a", "sha256"))]
        commands += [(f"tallyhash-cli -a sha256 -j {j}", via_xargs(cli, "-a", "sha256", "-j", str(j))) for j in (1, 2, 4)]
        if args.baseline:
            commands.append(("baseline -a sha256", via_xargs(os.path.abspath(args.baseline), "-a", "sha256")))
        show(f"20,000 files of 1 KiB on all {cores} cores: the default -j against a few", alternate(commands, args.rounds),
             "sha256sum")

    big = os.path.join(root, "one-gib")
    if "two" in parts or "ambiguous" in parts or "large" in parts:
        make_file(big, 1 << 30)
    if "two" in parts:
        commands = [(f"-a {a}", [cli, "-a", a, big]) for a in ("sha256", "md5", "sha256,md5")]
        show("1 GiB, one algorithm and two in one read", alternate(commands, args.rounds))

    if "large" in parts:
        make_file(big, 1 << 30)
        quarters = [os.path.join(root, f"quarter-gib-{i}") for i in range(2)]
        for name in quarters:
            make_file(name, 256 * MiB)
        commands = [("1 GiB -a sha256", [cli, "-a", "sha256", big]),
                    ("2 x 256 MiB -a sha256", [cli, "-a", "sha256"] + quarters)]
        if args.baseline:
            base = os.path.abspath(args.baseline)
            commands += [("baseline 1 GiB -a sha256", [base, "-a", "sha256", big]),
                         ("baseline 2 x 256 MiB -a sha256", [base, "-a", "sha256"] + quarters)]
        show("Large files in the page cache: one of 1 GiB, two of 256 MiB at once", alternate(commands, args.rounds))

    if "ambiguous" in parts:
        commands = []
        for algorithm in ("sha1", "rmd160", "sha256", "ripemd256"):
            digest = subprocess.run([cli, "-a", algorithm, big], capture_output=True, text=True).stdout.split()[0]
            sums = os.path.join(root, f"{algorithm}.sums")
            with open(sums, "w") as out:
                out.write(f"{digest}  {big}\n")
            commands.append((f"-c, {len(digest)} digits, {algorithm} line", [cli, "-c", sums]))
            commands.append((f"-c -a {algorithm}", [cli, "-c", "-a", algorithm, sums]))
        show("1 GiB, untagged lines of an ambiguous length against -a", alternate(commands, args.rounds))

    if "jobs" in parts:
        folder = os.path.join(root, "jobs")
        os.makedirs(folder, exist_ok=True)
        seed = os.urandom(5 * MiB)
        names = [os.path.join(folder, f"f{i:04}") for i in range(1000)]
        for name in names:
            make_file(name, 5 * MiB, seed)
        cores = os.cpu_count() or 1
        commands = [(f"-j {j}", [cli, "-j", str(j), "-a", "sha256"] + names) for j in (cores, 64, 1024)]
        if args.baseline:
            commands += [(f"baseline -j {j}", [os.path.abspath(args.baseline), "-j", str(j), "-a", "sha256"] + names)
                         for j in (cores, 64, 1024)]
        show("1,000 files of 5 MiB", alternate(commands, max(1, args.rounds // 2)), f"-j {cores}")

    if "list" in parts:
        folder = os.path.join(root, "list")
        os.makedirs(folder, exist_ok=True)
        lines = []
        for i in range(8):
            name = os.path.join(folder, f"f{i}")
            with open(name, "wb") as out:
                out.write(f"file {i} content\n".encode())
            digest = subprocess.run(["sha256sum", name], capture_output=True, text=True).stdout.split()[0]
            lines.append(f"{digest}  {name}\n")
        sums = os.path.join(root, "million.sums")
        with open(sums, "w") as out:
            for _ in range(125000):
                out.write("".join(lines))
        def into_pipe(*command):
            return ["sh", "-c", f"{' '.join(command)} {sums} | cat >/dev/null"]
        commands = [("sha256sum -c", into_pipe("sha256sum", "-c")), ("tallyhash-cli -c", into_pipe(cli, "-c"))]
        if args.baseline:
            commands.append(("baseline -c", into_pipe(os.path.abspath(args.baseline), "-c")))
        show("-c of 1,000,000 lines (69 MB), 8 small files over and over (into a pipe)",
             alternate(commands, max(1, args.rounds // 2)), "sha256sum -c")

    print(f"\nload at end: {uptime()}")


if __name__ == "__main__":
    main()
