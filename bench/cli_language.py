#!/usr/bin/env python3
"""What the user's language costs a start of tallyhash-cli.

    bench/cli_language.py [--cli build/tallyhash-cli] [--baseline OTHER-BUILD] [--rounds 10] [--starts 40]

A script calls the command line once per batch of names, so its start counts:
the C library's locale and the catalog are loaded on every start. Each round
starts `tallyhash-cli FILE` (one small file) --starts times under each of C,
en_US.UTF-8, de_DE.UTF-8 and fr_FR.UTF-8 (and, with --baseline, another
build under C and de_DE.UTF-8), in alternating order round after round, so
that a change in the machine's load hits all of them alike. Prints the
median time per start, with the load before and after. A locale the machine
lacks is left out (scripts/make-locales.sh makes them).
"""
import argparse
import os
import statistics
import subprocess
import tempfile
import time


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def have_locale(name):
    listed = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.lower().split()
    return name.lower().replace("utf-8", "utf8") in listed


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", default="build/tallyhash-cli")
    parser.add_argument("--baseline", help="another build's tallyhash-cli, measured beside it")
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--starts", type=int, default=40)
    args = parser.parse_args()

    runs = []
    for locale, language in (("C", ""), ("en_US.UTF-8", ""), ("de_DE.UTF-8", "de"), ("fr_FR.UTF-8", "fr")):
        if locale != "C" and not have_locale(locale):
            print("left out: the locale %s is not on this machine" % locale)
            continue
        runs.append(("%s" % locale, args.cli, locale, language))
        if args.baseline and locale in ("C", "de_DE.UTF-8"):
            runs.append(("baseline %s" % locale, args.baseline, locale, language))

    with tempfile.TemporaryDirectory() as folder:
        name = os.path.join(folder, "a.txt")
        with open(name, "w") as f:
            f.write("abc")
        times = {run[0]: [] for run in runs}
        print("load before: %s" % load())
        for round_ in range(args.rounds):
            order = runs if round_ % 2 == 0 else list(reversed(runs))
            for label, cli, locale, language in order:
                env = dict(os.environ, LC_ALL=locale, LANG=locale, LANGUAGE=language)
                start = time.perf_counter()
                for _ in range(args.starts):
                    subprocess.run([cli, name], env=env, stdout=subprocess.DEVNULL, check=True)
                times[label].append((time.perf_counter() - start) / args.starts * 1000)
        print("load after: %s" % load())
        for label, _, _, _ in runs:
            values = times[label]
            print("%-22s median %6.2f ms per start (min %.2f, max %.2f)"
                  % (label, statistics.median(values), min(values), max(values)))


if __name__ == "__main__":
    main()
