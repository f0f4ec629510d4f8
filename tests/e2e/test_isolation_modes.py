#!/usr/bin/env python3
"""The isolating mode's two ways of starting children: every golden case of the isolating mode (named *isolated*) must
pass with the fork server (QUARV_ISOLATION=fork, the default) and with re-execution
(QUARV_ISOLATION=exec), and a fork server's processes must die with the runner.

    python3 tests/e2e/test_isolation_modes.py --bin-dir build/bin
"""

import argparse
import os
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def case_program(name):
    with open(os.path.join(HERE, "cases", name + ".case")) as text:
        for line in text:
            if line.startswith("program:"):
                return line.split(":", 1)[1].strip()
    return ""


# Every case that runs a suite linked with the isolating entry (their programs are named
# *isolated*, as are the cases of the isolating mode's own behaviour): the hard time
# limits, early exits, broken streams, same-name tests and --show-output of the reliability
# cases included.
def golden_cases():
    names = sorted(f[:-5] for f in os.listdir(os.path.join(HERE, "cases")) if f.endswith(".case"))
    chosen = [n for n in names if "isolated" in n or "isolated" in case_program(n)]
    return [n for n in chosen if n != "isolated_isolation_invalid"]


def children_of(pid):
    found = []
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/children") as text:
                found += [int(c) for c in text.read().split()]
    except OSError:
        pass
    return found


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as text:
            return text.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def check_processes_die_with_runner(bin_dir):
    env = dict(os.environ, QUARV_ISOLATION="fork")
    runner = subprocess.Popen([os.path.join(bin_dir, "isolated_suite"), "--test-threads", "1",
                               "isolated::sleeps_then_passes"], env=env, stdout=subprocess.DEVNULL)
    descendants = []
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline and len(descendants) < 2:
        time.sleep(0.05)
        server = children_of(runner.pid)
        descendants = server + [c for s in server for c in children_of(s)]
    check(len(descendants) >= 2, f"expected a fork server and a test child, found {descendants}")
    runner.send_signal(signal.SIGKILL)
    runner.wait()
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline and any(alive(p) for p in descendants):
        time.sleep(0.05)
    check(not any(alive(p) for p in descendants), f"processes outlived the killed runner: {descendants}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin-dir", required=True)
    args = parser.parse_args()
    for mode in ("fork", "exec"):
        run = subprocess.run([sys.executable, os.path.join(HERE, "golden.py"), "--bin-dir", args.bin_dir]
                             + golden_cases(), env=dict(os.environ, QUARV_ISOLATION=mode),
                             capture_output=True, text=True)
        check(run.returncode == 0, f"golden cases with QUARV_ISOLATION={mode}:\n{run.stdout}{run.stderr}")
    cases = golden_cases()
    for expected in ("faults_exits_isolated", "faults_timeout_isolated", "faults_twins_isolated",
                     "faults_streams_isolated", "faults_isolated_show_output"):
        check(expected in cases, f"{expected} is not among the cases checked in both modes")
    check_processes_die_with_runner(args.bin_dir)
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
