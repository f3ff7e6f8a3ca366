#!/usr/bin/env bash
# Builds qFORM and starts its menu launcher in a ready example directory.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
echo "Building qFORM..."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build -j "$(nproc)"
workdir=build/example
mkdir -p "$workdir"
cp -n examples/* "$workdir"/ 2>/dev/null || true
cd "$workdir"
exec ../bin/qfmenu
