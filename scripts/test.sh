#!/usr/bin/env bash
# Builds qFORM and runs every test (unit tests and real-terminal tests in tmux).
# QF_SANITIZE=1 builds with AddressSanitizer and UndefinedBehaviorSanitizer instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
build=build
flags=()
if [ "${QF_SANITIZE:-0}" = 1 ]; then
  build=build-sanitize
  flags=(-DQF_SANITIZE=ON)
fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug "${flags[@]}"
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
