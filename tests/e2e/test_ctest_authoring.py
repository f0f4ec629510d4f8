#!/usr/bin/env python3
"""quarv_discover_tests over table cases, typed tests, fixtures and run-time registrations.

A throw-away project imports the authoring suite and the run-time registration suite (in
process and isolated) and lets quarv_discover_tests register them. Every test that the
executable lists must become one CTest test under exactly its name (spaces, brackets,
semicolons, quotes, commas, '#', '<>' and non-ASCII text included), and `ctest -j2` must
give each the outcome that the executable's own JSON run gives it.

    python3 tests/e2e/test_ctest_authoring.py --bin-dir build/bin
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ctest_support import check, clean_env, failures  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
SUITES = ["authoring_suite", "runtime_suite", "runtime_isolated_suite"]

PROJECT_HEAD = """cmake_minimum_required(VERSION 3.20)
project(authoring_discovery NONE)
include("@SOURCE@/cmake/QuarvDiscoverTests.cmake")
enable_testing()
"""
PROJECT_SUITE = """add_executable(@NAME@ IMPORTED)
set_target_properties(@NAME@ PROPERTIES IMPORTED_LOCATION "@PATH@")
quarv_discover_tests(@NAME@ DISCOVERY_MODE PRE_TEST TEST_PREFIX "@NAME@/" EXTRA_ARGS --test-threads 1)
"""


def run(cmd, env=None):
    return subprocess.run(cmd, capture_output=True, env=env or clean_env(), timeout=600)


def quarv_outcomes(path):
    """Each test's outcome in the executable's own run, as CTest statuses."""
    env = dict(clean_env(), VESKC_BOOTSTRAP="1")
    result = run([path, "-Z", "unstable-options", "--format", "json", "--test-threads", "1"], env=env)
    outcomes = {}
    for line in result.stdout.decode("utf-8").splitlines():
        if not line.startswith("{"):
            continue  # what the suite prints at exit
        event = json.loads(line)
        if event.get("type") != "test" or event.get("event") == "started":
            continue
        outcomes[event["name"]] = {"ok": "run", "failed": "fail", "ignored": "disabled"}[event["event"]]
    return outcomes


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--bin-dir", required=True)
    options = parser.parse_args()
    bin_dir = os.path.abspath(options.bin_dir)

    expected = {}
    project = PROJECT_HEAD.replace("@SOURCE@", SOURCE)
    for suite in SUITES:
        path = os.path.join(bin_dir, suite)
        project += PROJECT_SUITE.replace("@NAME@", suite).replace("@PATH@", path)
        for name, status in quarv_outcomes(path).items():
            expected[f"{suite}/{name}"] = status
    # The awkward names this check exists for must be among them.
    for needle in ["runtime_suite/data/[brackets] and ;semicolon", "runtime_suite/data/naïve café ✓",
                   "runtime_suite/data/\"quoted\" 'single', comma", "authoring_suite/tables::is_not_four::#2 4",
                   "authoring_suite/typed::is_small::std::pair<int, int>"]:
        check(needle in expected, f"the suites no longer define {needle!r}")

    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "project")
        build = os.path.join(tmp, "build")
        os.makedirs(source)
        with open(os.path.join(source, "CMakeLists.txt"), "w", encoding="utf-8") as handle:
            handle.write(project)
        configured = run(["cmake", "-S", source, "-B", build])
        if check(configured.returncode == 0, f"configure: {configured.stdout}{configured.stderr}"):
            shown = run(["ctest", "--test-dir", build, "--show-only=json-v1"])
            registered = {t["name"]: t for t in json.loads(shown.stdout.decode("utf-8"))["tests"]}
            check(set(registered) == set(expected),
                  f"registered but not listed: {sorted(set(registered) - set(expected))}; "
                  f"listed but not registered: {sorted(set(expected) - set(registered))}")
            for name, test in registered.items():
                quarv_name = name.split("/", 1)[1]
                check(test["command"][-2:] == ["--", quarv_name], f"{name}: command {test['command']}")

            junit = os.path.join(build, "results.xml")
            run(["ctest", "--test-dir", build, "-j2", "--output-junit", junit])
            try:
                cases = {case.get("name"): case.get("status") for case in ET.parse(junit).getroot().iter("testcase")}
            except (OSError, ET.ParseError) as error:
                cases = {}
                check(False, f"no JUnit report from ctest: {error}")
            for name, status in sorted(expected.items()):
                check(cases.get(name) == status, f"{name}: ctest status {cases.get(name)}, quarv outcome {status}")

    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(failures)} failure(s)" if failures else f"ctest discovery of {len(expected)} authored tests: all checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
