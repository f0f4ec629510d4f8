#!/usr/bin/env python3
"""A run or listing whose standard output cannot be written must end with the I/O error
message and status 101, in every format: a full device (/dev/full) and a pipe whose
reader has gone. Line-buffered output reports a failed flush only through the stream's
error flag, so these are the cases a plain byte count misses. Only passing tests are
selected, so status 101 can come from the failed write alone."""

import argparse
import os
import subprocess
import sys

PREFIX = b"error: io error when listing tests: "
SELECT = ["quiet::"]
RUNS = [
    ["--test-threads", "1"],
    ["-q", "--test-threads", "1"],
    ["-Z", "unstable-options", "--format", "json", "--test-threads", "1"],
    ["-Z", "unstable-options", "--format", "junit", "--test-threads", "1"],
    ["--list"],
    ["--list", "--format", "terse"],
    ["--list", "-Z", "unstable-options", "--format", "json"],
    ["--list", "-Z", "unstable-options", "--format", "junit"],
]


def environment():
    env = {k: v for k, v in os.environ.items() if not k.startswith(("VESK", "TERM", "TEST_", "QUARV_"))}
    env["VESKC_BOOTSTRAP"] = "1"
    return env


def run(argv, stdout):
    return subprocess.run(argv, stdout=stdout, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                          env=environment(), timeout=60)


def to_full_device(argv):
    with open("/dev/full", "wb") as full:
        return run(argv, full)


def to_closed_pipe(argv):
    read_end, write_end = os.pipe()
    os.close(read_end)
    try:
        return run(argv, write_end)
    finally:
        os.close(write_end)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin-dir", required=True)
    bin_dir = parser.parse_args().bin_dir
    failures = []
    for program in ["faults_suite", "faults_isolated"]:
        for args in RUNS:
            argv = [os.path.join(bin_dir, program)] + SELECT + args
            healthy = run(argv, subprocess.DEVNULL)
            if healthy.returncode != 0:
                failures.append(f"{program} {' '.join(args)}: status {healthy.returncode} with a working output")
                continue
            for label, runner in [("/dev/full", to_full_device), ("closed pipe", to_closed_pipe)]:
                done = runner(argv)
                name = f"{program} {' '.join(args)} > {label}"
                lines = done.stderr.splitlines(keepends=True)
                if done.returncode != 101 or not lines or not lines[-1].startswith(PREFIX):
                    failures.append(f"{name}: status {done.returncode}, stderr {done.stderr[-300:]!r}")
                else:
                    print(f"ok   {name}")
    for failure in failures:
        print(f"FAIL {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
