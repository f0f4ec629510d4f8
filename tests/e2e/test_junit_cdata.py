#!/usr/bin/env python3
"""Captured output read back from the JUnit report equals what the test printed: CDATA
markers of the test's own next to line breaks, and one line of 11 MiB, which a default
libxml2 (xmllint) refuses as a single text node. In process and in the isolating mode."""

import argparse
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

MARKERS = "<![CDATA[\n]]>\n<![CDATA[]]>]]]]>>\n<?x?>\n"
LONG = "x" * (11 << 20) + "end"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin-dir", required=True)
    bin_dir = parser.parse_args().bin_dir
    env = {k: v for k, v in os.environ.items() if not k.startswith(("VESK", "TERM", "TEST_", "QUARV_"))}
    env["VESKC_BOOTSTRAP"] = "1"
    failures = []
    for program in ["faults_suite", "faults_isolated"]:
        done = subprocess.run([os.path.join(bin_dir, program), "cdata::", "--test-threads", "1", "-Z",
                               "unstable-options", "--format", "junit"],
                              capture_output=True, env=env, stdin=subprocess.DEVNULL, timeout=120)
        if done.returncode != 101:
            failures.append(f"{program}: status {done.returncode}")
            continue
        lint = subprocess.run(["xmllint", "--noout", "-"], input=done.stdout, capture_output=True, timeout=120)
        if lint.returncode != 0:
            failures.append(f"{program}: xmllint refuses the report: {lint.stderr[:300]!r}")
        outputs = {case.get("name"): case.find("system-out").text for case in ET.fromstring(done.stdout).iter("testcase")}
        # In the isolating mode the child's stderr follows its stdout after a delimiter line.
        for name, printed in [("markers_and_breaks", MARKERS), ("long_line", LONG)]:
            text = outputs.get(name) or ""
            if not text.startswith(printed):
                failures.append(f"{program} {name}: output reads back as {text[:120]!r}... ({len(text)} chars)")
            else:
                print(f"ok   {program} {name}")
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
