#!/usr/bin/env python3
"""Heap and resident memory of a run of 10,000 trivial tests.

For each build directory given, links a suite of 10,000 empty tests with quarv_main and
runs it (verbose output to /dev/null, the default thread count), printing the peak
resident set size of the process and the peak of live heap bytes (counted by
bench/heap_peak.c, preloaded), with the number of allocations. Also with --show-output,
which keeps the passed tests' output for the summary.

    python3 bench/memory_10k.py [--tests 10000] BUILD_DIR...
"""

import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import benchlib  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def peak_rss_kib(command, env):
    with open(os.devnull, "w") as null:
        process = subprocess.Popen(command, env=env, stdout=null, stderr=null)
        _, _, usage = os.wait4(process.pid, 0)
    return usage.ru_maxrss


def heap(command, build_dir):
    shim = os.path.join(benchlib.work_dir(build_dir, "tools"), "heap_peak.so")
    if not os.path.exists(shim):
        subprocess.run(["cc", "-O2", "-shared", "-fPIC", os.path.join(HERE, "heap_peak.c"), "-o", shim], check=True)
    report = os.path.join(benchlib.work_dir(build_dir, "memory"), "heap.txt")
    subprocess.run(command, env=benchlib.env_with(LD_PRELOAD=shim, HEAP_PEAK_OUT=report),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    values = {}
    with open(report) as text:
        for line in text:
            key, value = line.split()
            values[key] = int(value)
    return values


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("builds", nargs="+")
    parser.add_argument("--tests", type=int, default=10000)
    args = parser.parse_args()
    rows = []
    for build in args.builds:
        objects = benchlib.suite_objects(build, args.tests)
        program = benchlib.link(build, objects, "quarv_main",
                                os.path.join(benchlib.work_dir(build, "memory"), f"suite{args.tests}"))
        for extra in ([], ["--show-output"]):
            command = [program] + extra
            rss = min(peak_rss_kib(command, None) for _ in range(3))
            counted = heap(command, build)
            rows.append([benchlib.label(build), " ".join(extra) or "-", f"{rss / 1024:.1f}",
                         f"{counted['peak'] / 1048576:.2f}", counted["allocations"]])
    print(f"\nmemory of a run of {args.tests} trivial tests")
    benchlib.print_table(["build", "options", "peak RSS MiB", "peak heap MiB", "allocations"], rows)


if __name__ == "__main__":
    main()
