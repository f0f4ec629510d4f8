#!/usr/bin/env python3
"""Compile cost of the authoring layer: generates translation units and times the compiler.

  tables      100 QUARV_TEST_CASES over 10 rows each (1000 tests)
  typed       100 QUARV_TEST_TYPES over 3 types each (300 tests)
  plain_100   100 QUARV_TESTs, the baseline for both
  plain_1000  1000 QUARV_TESTs, as many tests as the tables make

Each unit is compiled to an object file (-c) with the given flags, best of --runs.

    python3 bench/authoring_compile_cost.py [--cxx g++] [--flags "-O0"] [--runs 3]
"""

import argparse
import os
import shlex
import subprocess
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HEAD = "#include <quarv/quarv.hpp>\n#include <string>\n#include <vector>\n\nnamespace cost {\n"
TAIL = "}  // namespace cost\n"


def tables():
    body = [HEAD]
    for i in range(100):
        rows = ", ".join(str(i * 10 + r) for r in range(10))
        body.append(f"static const std::vector<int> rows_{i} = {{{rows}}};\n")
        body.append(f"QUARV_TEST_CASES(table_{i}, rows_{i}, value) {{ quarv::assert_true(value >= 0); }}\n")
    return "".join(body + [TAIL])


def typed():
    body = [HEAD]
    for i in range(100):
        body.append(f"QUARV_TEST_TYPES(typed_{i}, T, int, double, std::string) "
                    f"{{ quarv::assert_true(T{{}} == T{{}}); }}\n")
    return "".join(body + [TAIL])


def plain(count):
    body = [HEAD]
    for i in range(count):
        body.append(f"QUARV_TEST(plain_{i}) {{ quarv::assert_true({i} >= 0); }}\n")
    return "".join(body + [TAIL])


def best_seconds(cxx, flags, source, runs, tmp):
    path = os.path.join(tmp, "unit.cpp")
    with open(path, "w") as handle:
        handle.write(source)
    command = [cxx, "-std=c++20", "-I", os.path.join(ROOT, "include"), *flags, "-c", path, "-o",
               os.path.join(tmp, "unit.o")]
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, check=True)
        took = time.perf_counter() - start
        best = took if best is None else min(best, took)
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cxx", default=os.environ.get("CXX", "g++"))
    parser.add_argument("--flags", default="-O0")
    parser.add_argument("--runs", type=int, default=3)
    options = parser.parse_args()
    flags = shlex.split(options.flags)
    units = [("plain_100", plain(100), 100), ("plain_1000", plain(1000), 1000),
             ("tables", tables(), 1000), ("typed", typed(), 300)]
    with tempfile.TemporaryDirectory() as tmp:
        empty = best_seconds(options.cxx, flags, HEAD + TAIL, options.runs, tmp)
        print(f"{options.cxx} {options.flags}, best of {options.runs}; header alone: {empty:.2f} s")
        for name, source, tests in units:
            seconds = best_seconds(options.cxx, flags, source, options.runs, tmp)
            per_test = (seconds - empty) / tests * 1000
            print(f"{name:<11} {tests:>5} tests  {seconds:6.2f} s  ({per_test:.2f} ms per test above the header)")


if __name__ == "__main__":
    main()
