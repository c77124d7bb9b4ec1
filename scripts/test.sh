#!/usr/bin/env bash
# Installs what is missing, builds and runs every test:
#   1. the core's unit tests built with AddressSanitizer and UndefinedBehaviorSanitizer (clang);
#   2. the fuzz targets for a bounded time (clang, libFuzzer, ASan and UBSan);
#   3. the whole build (gcc): unit, window and network tests through CTest. The network tests
#      need root; without it they say so and skip.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
failed=0
passed=0

"$root/scripts/install-deps.sh" || exit 1

step() { echo; echo "=== $*"; }
result() { if [ "$1" -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $2"; fi; }

step "Unit tests with AddressSanitizer and UndefinedBehaviorSanitizer"
san="$root/build-sanitize"
if CC=clang CXX=clang++ cmake -S "$root" -B "$san" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
     -DZORVIK_SANITIZE=ON -DZORVIK_GUI=OFF -DZORVIK_BENCH=OFF >/dev/null &&
   cmake --build "$san" -j"$jobs" --target core_tests; then
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$san" -L core -j"$jobs" --output-on-failure --timeout 600
  result $? "sanitized unit tests"
else
  result 1 "sanitized build"
fi

step "Fuzz targets"
fz="$root/build-fuzz"
if CC=clang CXX=clang++ cmake -S "$root" -B "$fz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
     -DZORVIK_FUZZ=ON -DZORVIK_GUI=OFF -DZORVIK_BENCH=OFF -DZORVIK_TESTS=OFF >/dev/null &&
   cmake --build "$fz" -j"$jobs"; then
  for target in "$fz"/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    corpus="$fz/corpus/$name"
    mkdir -p "$corpus"
    seeds="$root/fuzz/seeds/${name#fuzz_}"
    [ -d "$seeds" ] || seeds=""
    echo "--- $name"
    "$target" -max_total_time=15 -print_final_stats=0 "$corpus" $seeds >"$fz/$name.log" 2>&1
    rc=$?
    if [ $rc -ne 0 ]; then tail -40 "$fz/$name.log"; fi
    grep -E '^(#[0-9]+ +DONE|Done [0-9]+ runs)' "$fz/$name.log" | tail -1
    result $rc "$name"
  done
else
  result 1 "fuzz build"
fi

step "All tests"
if "$root/scripts/build.sh"; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Not root: the network tests skip (they need root to make network namespaces)."
  fi
  ctest --test-dir "$root/build" -j"$jobs" --output-on-failure --timeout 600
  result $? "ctest"
else
  result 1 "build"
fi

echo
echo "suites: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
