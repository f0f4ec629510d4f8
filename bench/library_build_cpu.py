#!/usr/bin/env python3
"""CPU time of a Release build of the quarv library target alone.

For each build directory given, configures a fresh Release build of that build's source
tree (without tests and examples, as a project that adds quarv with add_subdirectory
gets it) and builds the `quarv` target from clean with -j2, printing the CPU time
(user + system of every compiler and linker process) and the wall time. The best of
--runs builds is kept.

    python3 bench/library_build_cpu.py [--runs 2] BUILD_DIR...
"""

import argparse
import os
import resource
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import benchlib  # noqa: E402


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("builds", nargs="+")
    parser.add_argument("--runs", type=int, default=1)
    args = parser.parse_args()
    rows = []
    for build in args.builds:
        src = benchlib.source_dir(build)
        tree = os.path.join(benchlib.work_dir(build, "library-build"), "release")
        shutil.rmtree(tree, ignore_errors=True)
        subprocess.run(["cmake", "-S", src, "-B", tree, "-DCMAKE_BUILD_TYPE=Release", "-DQUARV_BUILD_TESTS=OFF",
                        "-DQUARV_BUILD_EXAMPLES=OFF", "-DQUARV_INSTALL=OFF"], check=True, stdout=subprocess.DEVNULL)
        best = None
        for _ in range(args.runs):
            subprocess.run(["cmake", "--build", tree, "--target", "clean"], check=True, stdout=subprocess.DEVNULL)
            cpu_before, wall_before = children_cpu(), time.perf_counter()
            subprocess.run(["cmake", "--build", tree, "-j2", "--target", "quarv"], check=True,
                           stdout=subprocess.DEVNULL)
            cpu, wall = children_cpu() - cpu_before, time.perf_counter() - wall_before
            if best is None or cpu < best[0]:
                best = (cpu, wall)
        units = sum(1 for _, _, files in os.walk(os.path.join(tree, "CMakeFiles", "quarv.dir"))
                    for f in files if f.endswith(".o"))
        rows.append([benchlib.label(build), units, f"{best[0]:.1f}", f"{best[1]:.1f}"])
    print("\nRelease build of the quarv library")
    benchlib.print_table(["build", "objects", "CPU s", "wall s"], rows)


if __name__ == "__main__":
    main()
