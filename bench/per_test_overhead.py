#!/usr/bin/env python3
"""Per-test overhead of the in-process runner beside the bare-thread floor.

Builds bench/runner_overhead.cpp against each build directory and runs it: 10,000 empty
tests through the whole runner (verbose output to /dev/null) at --test-threads 1 and 2,
next to starting and joining one bare std::thread per function, plainly and started on
the caller's CPU as the runner starts a lone test's thread, all in the same process run,
best of three each. The runner's own share is the per-test time minus the floor.

With --callgrind, also counts instructions per test (the difference between a run of
2,000 and one of 1,000 tests, divided by 1,000), which a busy machine does not disturb:
the bare thread start+join and the runner at one thread.

    python3 bench/per_test_overhead.py [--callgrind] BUILD_DIR...
"""

import argparse
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import benchlib  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def instructions(program, which, count):
    out = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", program, str(count)],
                         env=benchlib.env_with(OVERHEAD_ONLY=which), capture_output=True, text=True).stderr
    match = re.search(r"Collected : (\d+)", out)
    if not match:
        sys.exit("callgrind gave no instruction count:\n" + out)
    return int(match.group(1))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("builds", nargs="+")
    parser.add_argument("--count", type=int, default=10000)
    parser.add_argument("--callgrind", action="store_true")
    args = parser.parse_args()
    for build in args.builds:
        program = benchlib.compile_program(build, os.path.join(HERE, "runner_overhead.cpp"),
                                           os.path.join(benchlib.work_dir(build, "overhead"), "runner_overhead"))
        print(f"\nper-test overhead, build {build} ({benchlib.label(build)})")
        print(subprocess.run([program, str(args.count)], capture_output=True, text=True, check=True).stdout, end="")
        if args.callgrind:
            for which, name in (("bare", "bare thread start+join"), ("1", "runner, 1 thread")):
                per_test = (instructions(program, which, 2000) - instructions(program, which, 1000)) / 1000
                print(f"instructions per test, {name}: {per_test:,.0f}")


if __name__ == "__main__":
    main()
