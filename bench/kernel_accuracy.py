#!/usr/bin/env python3
"""Run-to-run stability and cost of Bencher::iter on four kernels.

Builds bench/kernels.cpp against each build directory and measures each kernel (sum of
1,000 and of 100,000 int64, a 1,000-byte string copy, an empty routine) alone with
`--bench --exact`, --runs times, one process per measurement. Prints per kernel the
lowest and highest median ns/iter, their spread ((max - min) / min) and the longest wall
time of one benchmark process.

    python3 bench/kernel_accuracy.py [--runs 5] BUILD_DIR...
"""

import argparse
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import benchlib  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
KERNELS = ["kernels::sum_1000", "kernels::sum_100000", "kernels::string_copy_1000", "kernels::empty_routine"]
LINE = re.compile(r"bench:\s+([\d,.]+) ns/iter")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("builds", nargs="+")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    for build in args.builds:
        program = benchlib.compile_program(build, os.path.join(HERE, "kernels.cpp"),
                                           os.path.join(benchlib.work_dir(build, "kernels"), "kernels"),
                                           extra_libraries=["quarv_main"])
        rows = []
        for kernel in KERNELS:
            medians, walls = [], []
            for _ in range(args.runs):
                start = time.perf_counter()
                out = subprocess.run([program, "--bench", "--exact", kernel], capture_output=True, text=True).stdout
                walls.append(time.perf_counter() - start)
                match = LINE.search(out)
                if not match:
                    sys.exit(f"no result line for {kernel}:\n{out}")
                medians.append(benchlib.parse_number(match.group(1)))
            low, high = min(medians), max(medians)
            spread = (high - low) / low * 100 if low > 0 else float("inf")
            rows.append([kernel, f"{low:,.2f}", f"{high:,.2f}", f"{spread:.1f}%", f"{max(walls):.2f}"])
        print(f"\nbenchmark kernels, {args.runs} runs, build {build} ({benchlib.label(build)})")
        benchlib.print_table(["kernel", "min ns/iter", "max ns/iter", "spread", "max wall s"], rows)


if __name__ == "__main__":
    main()
