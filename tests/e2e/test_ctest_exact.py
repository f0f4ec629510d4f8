#!/usr/bin/env python3
"""Every test registered through quarv_discover_tests runs as itself, and a CTest test
that selects nothing fails instead of passing. The odd-names suite has names that are
not valid UTF-8 (one of them fails) and a name with '%': a CTest run must report each
with its real outcome. Directly, with QUARV_CTEST_EXACT set, an exact name that matches
no test ends with an error and status 101.

    python3 tests/e2e/test_ctest_exact.py --bin-dir build/bin
"""

import argparse
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))

PROJECT = """cmake_minimum_required(VERSION 3.20)
project(exact NONE)
include("@SOURCE@/cmake/QuarvDiscoverTests.cmake")
enable_testing()
add_executable(suite IMPORTED)
set_target_properties(suite PROPERTIES IMPORTED_LOCATION "@SUITE@")
quarv_discover_tests(suite DISCOVERY_MODE PRE_TEST)
"""

# CTest names (the listing's text, invalid bytes shown as U+FFFD) and their outcomes.
EXPECTED = {
    "odd::bad\ufffdbyte passes": "run",
    "odd::bad\ufffdbyte fails": "fail",
    "odd::100% sure": "run",
    "odd::plain": "run",
}


def clean_env():
    return {k: v for k, v in os.environ.items()
            if not k.startswith(("VESK", "QUARV_", "TEST_")) and k != "TERM"}


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--bin-dir", required=True)
    suite = os.path.join(os.path.abspath(parser.parse_args().bin_dir), "odd_names_suite")
    failures = []

    for value, args in [("1", ["--exact", "--", "odd::gone"]), ("percent", ["--exact", "--", "odd::bad%FFbyte"])]:
        done = subprocess.run([suite] + args, capture_output=True, env=dict(clean_env(), QUARV_CTEST_EXACT=value),
                              stdin=subprocess.DEVNULL, timeout=60)
        if done.returncode != 101 or not done.stderr.startswith(b"error: QUARV_CTEST_EXACT is set and no test matches"):
            failures.append(f"QUARV_CTEST_EXACT={value} {args}: status {done.returncode}, stderr {done.stderr!r}")

    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "project")
        build = os.path.join(tmp, "build")
        os.makedirs(source)
        with open(os.path.join(source, "CMakeLists.txt"), "w") as handle:
            handle.write(PROJECT.replace("@SOURCE@", SOURCE).replace("@SUITE@", suite))
        configured = subprocess.run(["cmake", "-S", source, "-B", build], capture_output=True, text=True,
                                    env=clean_env(), timeout=300)
        if configured.returncode != 0:
            failures.append(f"configure: {configured.stdout}{configured.stderr}")
        else:
            junit = os.path.join(build, "results.xml")
            subprocess.run(["ctest", "--test-dir", build, "--output-junit", junit], capture_output=True,
                           env=clean_env(), timeout=300)
            try:
                cases = {c.get("name"): c.get("status") for c in ET.parse(junit).getroot().iter("testcase")}
            except (OSError, ET.ParseError) as error:
                cases = {}
                failures.append(f"no CTest JUnit report: {error}")
            if cases and cases != EXPECTED:
                failures.append(f"ctest statuses {cases}, expected {EXPECTED}")

    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(failures)} failure(s)" if failures else "ctest exact names: all checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
