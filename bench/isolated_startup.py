#!/usr/bin/env python3
"""Start-up cost of the isolating mode against the number of registered tests.

For suites of 1, 1,000, 10,000 and 100,000 trivial tests (linked with quarv_main_isolated)
and each build directory given, prints:

- child start: one child started directly (__VESK_TEST_INVOKE set, as re-execution
  starts it) for the suite's last test, the one a lookup reaches last, median of
  repeated spawns; the 1-test suite is the floor;
- isolated per test: 200 selected tests run at --test-threads 1 in child processes,
  minus the same 200 run in process, per test; once with the build's default (the fork
  server where the build has one) and once with QUARV_ISOLATION=exec (re-execution).

    python3 bench/isolated_startup.py [--sizes 1,1000,10000] BUILD_DIR...
"""

import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import benchlib  # noqa: E402

SELECTED = ["suite::t0000", "suite::t0001"]  # filters selecting t000000..t000199


def spawn_timer(build_dir):
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(benchlib.work_dir(build_dir, "tools"), "spawn_timer")
    if not os.path.exists(out):
        subprocess.run([benchlib.CXX, "-std=c++20", "-O2", os.path.join(here, "spawn_timer.cpp"), "-o", out],
                       check=True)
    return out


def child_start_us(build_dir, program, size, runs):
    last = f"__VESK_TEST_INVOKE=suite::t{size - 1:06d}"
    text = subprocess.run([spawn_timer(build_dir), str(runs), program, last],
                          capture_output=True, text=True, check=True).stdout
    return benchlib.parse_number(text.split()[1])


def per_test_us(program, selected, isolation, runs):
    base = ["-q", "--test-threads", "1"] + SELECTED
    env = benchlib.env_with(VESKC_BOOTSTRAP="1", QUARV_ISOLATION=isolation)
    isolated = benchlib.wall_seconds([program] + base, env=env, runs=runs)
    in_process = benchlib.wall_seconds([program, "-Z", "unstable-options", "--force-run-in-process"] + base,
                                       env=env, runs=runs)
    return (isolated - in_process) / selected * 1e6


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("builds", nargs="+")
    parser.add_argument("--sizes", default="1,1000,10000,100000")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--spawns", type=int, default=200)
    args = parser.parse_args()
    sizes = [int(s) for s in args.sizes.split(",")]

    for build in args.builds:
        rows = []
        for size in sizes:
            objects = benchlib.suite_objects(build, size)
            program = benchlib.link(build, objects, "quarv_main_isolated",
                                    os.path.join(benchlib.work_dir(build, "isolated"), f"suite{size}"))
            selected = min(size, 200)
            start = child_start_us(build, program, size, args.spawns)
            server = per_test_us(program, selected, None, args.runs)
            reexec = per_test_us(program, selected, "exec", args.runs)
            rows.append([size, f"{start:.0f}", f"{server:.0f}", f"{reexec:.0f}", f"{reexec / max(server, 1e-9):.1f}x"])
        print(f"\nisolated start-up, build {build} ({benchlib.label(build)})")
        benchlib.print_table(["registered", "child start us", "per test us (default)", "per test us (exec)",
                              "exec/default"], rows)


if __name__ == "__main__":
    main()
