#!/usr/bin/env python3
"""No test process outlives the runner: an isolating runner whose child hangs is killed
with SIGKILL (no handler can run), SIGTERM and SIGINT, and its child must be gone soon
after. Both ways of starting children are covered: re-executed children of the runner
(QUARV_ISOLATION=exec) and children forked by the fork server (the default), where the
server and its child must both be gone. Processes are found through /proc by parent."""

import argparse
import os
import signal
import subprocess
import sys
import time


def children_of(pid):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as handle:
                fields = handle.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == pid and fields[0] != "Z":
            found.append(int(entry))
    return found


def descendants_of(pid):
    found = []
    for child in children_of(pid):
        found += [child] + descendants_of(child)
    return found


# The runner's descendants once the test child is running: the child itself when it is
# re-executed, the fork server and the child it forked otherwise.
def started_processes(pid, mode):
    found = descendants_of(pid)
    return found if len(found) >= (2 if mode == "fork" else 1) else []


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as handle:
            return handle.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def wait_until(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        result = condition()
        if result:
            return result
        time.sleep(0.02)
    return condition()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin-dir", required=True)
    program = os.path.join(parser.parse_args().bin_dir, "faults_isolated")
    env = {k: v for k, v in os.environ.items() if not k.startswith(("VESK", "QUARV_", "TEST_"))}
    failures = []
    for mode in ("fork", "exec"):
        for sig in (signal.SIGKILL, signal.SIGTERM, signal.SIGINT):
            runner = subprocess.Popen([program, "--exact", "timeout::c_hangs_without_limit"],
                                      env=dict(env, QUARV_ISOLATION=mode),
                                      stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                children = wait_until(lambda: started_processes(runner.pid, mode), 10)
                if not children:
                    failures.append(f"{mode} {sig.name}: the runner started no child ({descendants_of(runner.pid)})")
                    continue
                runner.send_signal(sig)
                runner.wait(timeout=10)
                survivors = [pid for pid in children if wait_until(lambda: not alive(pid), 5) is False]
                if runner.returncode != -sig:
                    failures.append(f"{mode} {sig.name}: the runner ended with {runner.returncode}, not by the signal")
                if survivors:
                    failures.append(f"{mode} {sig.name}: processes {survivors} outlived the runner")
                    for pid in survivors:
                        os.kill(pid, signal.SIGKILL)
                else:
                    print(f"ok   {mode} {sig.name}: no process outlived the runner ({len(children)} checked)")
            finally:
                if runner.poll() is None:
                    runner.kill()
                    runner.wait()
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
