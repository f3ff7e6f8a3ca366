#!/usr/bin/env bash
# Rewrites examples/ (the MEMBERS membership list definition and the QF.PRM naming it)
# by running the scripted designer session of tests/unit/designer/example_test.cpp.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build -j "$(nproc)" --target test_designer >/dev/null
mkdir -p examples
QF_WRITE_EXAMPLE="$PWD/examples" ./build/bin/test_designer --gtest_filter='Example.*' >/dev/null
ls -l examples
