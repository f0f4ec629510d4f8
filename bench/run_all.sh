#!/bin/sh
# Every figure of the benchmark scripts for the build directories given (for example a
# baseline tree's build and this tree's), one script after the other.
#
#   bench/run_all.sh ../quarv-base/build build
set -eu
here=$(dirname "$0")
[ $# -ge 1 ] || { echo "usage: run_all.sh BUILD_DIR..." >&2; exit 2; }
python3 "$here/isolated_startup.py" "$@"
python3 "$here/per_test_overhead.py" --callgrind "$@"
python3 "$here/memory_10k.py" "$@"
python3 "$here/kernel_accuracy.py" "$@"
python3 "$here/library_build_cpu.py" "$@"
