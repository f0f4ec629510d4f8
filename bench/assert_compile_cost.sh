#!/bin/sh
# Compile cost of the assertions: generates 1,000 tests that each make three assertions
# and measures compiling them (compile only, no link): the compiler's CPU time (user +
# system, so other work on a shared machine disturbs it little), best of $RUNS runs:
#   - assert_eq alone, against the public headers of BASE_REF (the "before" figure);
#   - assert_eq alone, against the current headers;
#   - three different assertions (QUARV_ASSERT, QUARV_CHECK, quarv::check_lt), current headers.
#
#   bench/assert_compile_cost.sh [BASE_REF] [RUNS]        (CXX, CXXFLAGS, OPT from the environment)
#   CXX=clang++ OPT=-O2 bench/assert_compile_cost.sh 929082c 3
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
base_ref=${1:-}
runs=${2:-3}
cxx=${CXX:-g++}
opt=${OPT:--O0}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

generate() {  # $1 = file, $2 = style (eq | mixed)
    {
        echo '#include <quarv/quarv.hpp>'
        echo '#include <string>'
        echo '#include <vector>'
        echo 'namespace generated {'
        i=0
        while [ "$i" -lt 1000 ]; do
            echo "QUARV_TEST(t$i) {"
            echo "    std::vector<int> v(static_cast<unsigned>($i % 7));"
            echo "    std::string s = \"x$i\";"
            if [ "$2" = eq ]; then
                echo "    quarv::assert_eq(v.size(), $i % 7u);"
                echo "    quarv::assert_eq(s, std::string(\"x$i\"));"
                echo "    quarv::assert_eq(static_cast<int>(v.size()) + $i, $i + $i % 7);"
            else
                echo "    QUARV_ASSERT(v.size() == $i % 7u);"
                echo "    QUARV_CHECK(s == \"x$i\");"
                echo "    quarv::check_lt(static_cast<int>(v.size()), $i + 8);"
            fi
            echo "}"
            i=$((i + 1))
        done
        echo '}'
    } >"$1"
}

# Best CPU time in milliseconds of compiling $1 with include directory $2.
best_ms() {
    best=
    i=0
    while [ "$i" -lt "$runs" ]; do
        # shellcheck disable=SC2086
        /usr/bin/time -f "%U %S" -o "$work/time" "$cxx" -std=c++20 $opt ${CXXFLAGS:-} -I"$2" -c "$1" -o "$work/out.o"
        took=$(awk '{ printf "%d", ($1 + $2) * 1000 }' "$work/time")
        if [ -z "$best" ] || [ "$took" -lt "$best" ]; then best=$took; fi
        i=$((i + 1))
    done
    echo "$best"
}

generate "$work/eq.cpp" eq
generate "$work/mixed.cpp" mixed

echo "compiler: $cxx $opt, 1000 tests x 3 assertions, CPU time, best of $runs"
if [ -n "$base_ref" ]; then
    mkdir -p "$work/base"
    git -C "$here" archive "$base_ref" include | tar -x -C "$work/base"
    before=$(best_ms "$work/eq.cpp" "$work/base/include")
    echo "assert_eq alone, headers of $base_ref: ${before} ms"
fi
eq=$(best_ms "$work/eq.cpp" "$here/include")
echo "assert_eq alone, current headers:   ${eq} ms"
mixed=$(best_ms "$work/mixed.cpp" "$here/include")
echo "three assertions, current headers:  ${mixed} ms"
if [ -n "$base_ref" ]; then
    echo "ratio three assertions / before:    $(awk "BEGIN { printf \"%.2f\", $mixed / $before }")"
fi
