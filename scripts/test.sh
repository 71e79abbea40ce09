#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: the unit, session and page tests
# under AddressSanitizer and UndefinedBehaviorSanitizer, each in its own private
# network namespace; then every fuzz target for a share of a bounded time and a
# short benchmark run. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)
# Plain "ctest" runs the tests in parallel too. A page test takes two of these
# slots; there are at least six, since the tests wait on their peers more than
# they compute: three page tests run at once even on 2 cores.
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(( jobs < 6 ? 6 : jobs ))}

bash scripts/setup.sh

# Three build trees: a warm compiler cache, where there is one, spares most of them.
launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

echo "== build (sanitizers)"
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSORELLAN_SANITIZE=ON -DSORELLAN_BUILD_TESTS=ON "${launcher[@]}" >/dev/null
cmake --build build-test -j "$jobs"

echo "== tests"
(cd build-test && ctest --output-on-failure --timeout 300)

echo "== fuzz"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DSORELLAN_BUILD_FUZZ=ON "${launcher[@]}" >/dev/null
cmake --build build-fuzz -j "$jobs"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Every fuzz_<name> target runs on its seeds in fuzz/corpus/<name>/ (none is
# fine); the total time is shared between them.
targets=()
for t in build-fuzz/fuzz/fuzz_*; do
    [ -f "$t" ] && [ -x "$t" ] && targets+=("$t")
done
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets built" >&2; exit 1; }
total=${SORELLAN_FUZZ_SECONDS:-60}
each=$(( total / ${#targets[@]} ))
[ "$each" -ge 1 ] || each=1
for t in "${targets[@]}"; do
    name=$(basename "$t")
    name=${name#fuzz_}
    work="$scratch/$name"
    mkdir -p "$work"
    seeds=()
    [ -d "fuzz/corpus/$name" ] && seeds+=("fuzz/corpus/$name")
    echo "-- fuzz_$name (${each} s)"
    if ! "$t" -max_total_time="$each" -print_final_stats=1 "$work" "${seeds[@]}" 2>&1 | tail -n 12; then
        echo "fuzz_$name failed" >&2
        exit 1
    fi
done

echo "== benchmarks"
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSORELLAN_BUILD_BENCH=ON -DSORELLAN_BUILD_TESTS=OFF "${launcher[@]}" >/dev/null
# Only the benchmark programs: the application and the simulator are not run here.
benches=$(sed -n 's/^add_executable(\(bench_[a-z_]*\).*/\1/p' bench/CMakeLists.txt)
cmake --build build-bench -j "$jobs" --target $benches
for name in $benches; do
    b=build-bench/bench/$name
    [ -f "$b" ] && [ -x "$b" ] || continue
    QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software tools/netns-run "$b" --benchmark_min_time=0.2
done

echo "== all tests passed"
