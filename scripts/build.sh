#!/usr/bin/env bash
# Configures and builds into build/ (gcc, RelWithDebInfo). Extra arguments go to cmake.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVIK_GUI=ON -DZORVIK_TESTS=ON -DZORVIK_BENCH=ON "$@" >/dev/null
cmake --build "$root/build" -j"$(nproc)"
