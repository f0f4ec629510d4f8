"""Shared helpers of the benchmark scripts in this folder.

Each script takes one or more quarv build directories (configured with CMake and built at
least for the libraries), builds what it measures against each of them and prints one
block of figures per build, so a baseline tree and a working tree can be compared in one
run:

    git worktree add ../quarv-base <commit> && cmake -S ../quarv-base -B ../quarv-base/build \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo && cmake --build ../quarv-base/build --target quarv_main_isolated
    python3 bench/isolated_startup.py ../quarv-base/build build
"""

import hashlib
import os
import re
import statistics
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

CACHE_ROOT = os.environ.get("QUARV_BENCH_CACHE", "/tmp/quarv-bench")
CXX = os.environ.get("CXX", "g++")
# Generated suites are compiled like a user's test files: optimised, no debug info.
SUITE_FLAGS = ["-std=c++20", "-O1"]
TESTS_PER_FILE = 1000


def source_dir(build_dir):
    """The source tree a build directory was configured from."""
    with open(os.path.join(build_dir, "CMakeCache.txt")) as cache:
        for line in cache:
            if line.startswith("CMAKE_HOME_DIRECTORY:"):
                return line.split("=", 1)[1].strip()
    sys.exit(f"{build_dir}: no CMAKE_HOME_DIRECTORY in CMakeCache.txt")


def build_targets(build_dir, *targets):
    subprocess.run(["cmake", "--build", build_dir, "-j2", "--target", *targets], check=True,
                   stdout=subprocess.DEVNULL)


def library(build_dir, name):
    path = os.path.join(build_dir, f"lib{name}.a")
    if not os.path.exists(path):
        build_targets(build_dir, name)
    return path


def label(build_dir):
    """A short name for a build in the printed tables: its tree's commit."""
    src = source_dir(build_dir)
    try:
        head = subprocess.run(["git", "-C", src, "rev-parse", "--short", "HEAD"], capture_output=True,
                              text=True, check=True).stdout.strip()
        dirty = subprocess.run(["git", "-C", src, "status", "--porcelain", "--untracked-files=no"],
                               capture_output=True, text=True).stdout.strip()
        return head + ("+" if dirty else "")
    except (subprocess.CalledProcessError, FileNotFoundError):
        return os.path.basename(os.path.abspath(build_dir))


def _headers_digest(src):
    digest = hashlib.sha256()
    include = os.path.join(src, "include", "quarv")
    for name in sorted(os.listdir(include)):
        with open(os.path.join(include, name), "rb") as header:
            digest.update(name.encode() + header.read())
    digest.update(" ".join([CXX] + SUITE_FLAGS).encode())
    return digest.hexdigest()[:16]


def suite_source(first, count):
    """count trivial tests named suite::tNNNNNN, numbered from first."""
    lines = ["#include <quarv/quarv.hpp>", "namespace suite {"]
    lines += [f"QUARV_TEST(t{i:06d}) {{}}" for i in range(first, first + count)]
    lines.append("}  // namespace suite")
    return "\n".join(lines) + "\n"


def suite_objects(build_dir, test_count):
    """Object files defining test_count trivial tests, compiled against the build's
    public headers and cached by their content (the library itself is linked later)."""
    src = source_dir(build_dir)
    cache = os.path.join(CACHE_ROOT, _headers_digest(src), f"suite{test_count}")
    os.makedirs(cache, exist_ok=True)
    jobs = []
    for first in range(0, test_count, TESTS_PER_FILE):
        count = min(TESTS_PER_FILE, test_count - first)
        obj = os.path.join(cache, f"part{first // TESTS_PER_FILE:04d}.o")
        if not os.path.exists(obj):
            jobs.append((first, count, obj))

    def compile_part(job):
        first, count, obj = job
        cpp = obj[:-2] + ".cpp"
        with open(cpp, "w") as out:
            out.write(suite_source(first, count))
        subprocess.run([CXX, *SUITE_FLAGS, "-I", os.path.join(src, "include"), "-c", cpp, "-o", obj + ".tmp"],
                       check=True)
        os.replace(obj + ".tmp", obj)

    if jobs:
        print(f"  (compiling {test_count} tests for {label(build_dir)}: {len(jobs)} files)", file=sys.stderr)
        with ThreadPoolExecutor(max_workers=2) as pool:
            list(pool.map(compile_part, jobs))
    return [os.path.join(cache, f"part{i:04d}.o") for i in range((test_count + TESTS_PER_FILE - 1) // TESTS_PER_FILE)]


def link(build_dir, objects, main_library, output):
    """Links objects with quarv's main library (quarv_main or quarv_main_isolated)."""
    os.makedirs(os.path.dirname(output), exist_ok=True)
    subprocess.run([CXX, *objects, library(build_dir, main_library), library(build_dir, "quarv"), "-pthread",
                    "-o", output], check=True)
    return output


def compile_program(build_dir, source, output, extra_libraries=()):
    """Compiles one benchmark program against the build's headers and library."""
    src = source_dir(build_dir)
    os.makedirs(os.path.dirname(output), exist_ok=True)
    libs = [library(build_dir, name) for name in extra_libraries] + [library(build_dir, "quarv")]
    subprocess.run([CXX, "-std=c++20", "-O2", "-I", os.path.join(src, "include"), "-I", os.path.join(src, "src"),
                    source, *libs, "-pthread", "-o", output], check=True)
    return output


def work_dir(build_dir, name):
    path = os.path.join(os.path.abspath(build_dir), "bench-work", name)
    os.makedirs(path, exist_ok=True)
    return path


def wall_seconds(command, env=None, runs=3):
    """Best wall time of `runs` runs, output to /dev/null (the minimum filters out other
    processes' load)."""
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        took = time.perf_counter() - start
        best = took if best is None else min(best, took)
    return best


def env_with(**values):
    env = dict(os.environ)
    for key, value in values.items():
        if value is None:
            env.pop(key, None)
        else:
            env[key] = value
    return env


def median(values):
    return statistics.median(values)


def print_table(headers, rows):
    widths = [max(len(str(h)), *(len(str(r[i])) for r in rows)) for i, h in enumerate(headers)]
    print("  ".join(str(h).rjust(w) for h, w in zip(headers, widths)))
    for row in rows:
        print("  ".join(str(c).rjust(w) for c, w in zip(row, widths)))


def parse_number(text):
    return float(re.sub(r"[,_]", "", text))
