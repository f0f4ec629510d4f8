#!/usr/bin/env python3
"""Times quarv_discover_tests' listing step (QuarvDiscoverTestsImpl.cmake) for suites of
2,000, 10,000 and 20,000 generated tests, then checks with `ctest --show-only=json-v1`
that every name came back exactly and runs itself by that name. Prints one line per size;
the time is reported, not asserted.

    cmake --build build --target generated_suite
    python3 bench/discovery_bench.py --bin-dir build/bin [--sizes 10000] [--impl path]
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def expected_names(count):
    names = []
    for i in range(count):
        name = f"gen::group_{i // 100}::test_{i}"
        if i % 97 == 0:
            name += ' semi;colon [bracket] ${NOT_EXPANDED} back\\slash "quoted"'
        names.append(name)
    return names


def write_params(path, executable, tests_file, report_dir):
    with open(path, "w") as handle:
        handle.write(f"""set(QUARV_EXECUTABLE [==[{executable}]==])
set(QUARV_TESTS_FILE [==[{tests_file}]==])
set(QUARV_TARGET [==[generated_suite]==])
set(QUARV_TEST_PREFIX [==[]==])
set(QUARV_TEST_SUFFIX [==[]==])
set(QUARV_WORKING_DIRECTORY [==[{os.path.dirname(tests_file)}]==])
set(QUARV_DISCOVERY_TIMEOUT [==[60]==])
set(QUARV_IGNORED [==[DISABLED]==])
set(QUARV_REPORT_DIR [==[{report_dir}]==])
set(QUARV_TEST_FILTER [==[]==])
set(QUARV_TEST_LIST [==[generated_suite_TESTS]==])
set(QUARV_EXTRA_ARGS)
set(QUARV_LABELS)
set(QUARV_PROPERTIES)
set(QUARV_EMULATOR)
""")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin-dir", required=True)
    parser.add_argument("--sizes", default="2000,10000,20000")
    parser.add_argument("--impl", default=os.path.join(SOURCE, "cmake", "QuarvDiscoverTestsImpl.cmake"))
    parser.add_argument("--report-dir", action="store_true", help="also set REPORT_DIR")
    args = parser.parse_args()
    executable = os.path.abspath(os.path.join(args.bin_dir, "generated_suite"))
    problems = 0
    for size in (int(s) for s in args.sizes.split(",")):
        with tempfile.TemporaryDirectory() as tmp:
            tests_file = os.path.join(tmp, "tests.cmake")
            params = os.path.join(tmp, "params.cmake")
            write_params(params, executable, tests_file, os.path.join(tmp, "reports") if args.report_dir else "")
            env = dict(os.environ, GENERATED_SUITE_TESTS=str(size))
            start = time.monotonic()
            result = subprocess.run(["cmake", f"-DQUARV_PARAMS_FILE={params}", "-P", args.impl], env=env,
                                    capture_output=True, text=True)
            elapsed = time.monotonic() - start
            if result.returncode != 0:
                print(f"{size} tests: discovery failed:\n{result.stdout}{result.stderr}")
                problems += 1
                continue
            with open(os.path.join(tmp, "CTestTestfile.cmake"), "w") as handle:
                handle.write(f'include("{tests_file}")\n')
            shown = subprocess.run(["ctest", "--show-only=json-v1"], cwd=tmp, env=env, capture_output=True, text=True)
            tests = json.loads(shown.stdout)["tests"]
            names = [t["name"] for t in tests]
            round_trip = all(t["command"][-1] == t["name"] and t["command"][-2] == "--" for t in tests)
            ok = names == sorted(expected_names(size)) and round_trip
            problems += not ok
            print(f"{size:>6} tests: discovered in {elapsed:.2f} s; names round-trip: {'yes' if ok else 'NO'}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
