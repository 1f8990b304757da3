#!/usr/bin/env bash
# Configures and builds into build/ (build-asan/ with SANITIZE=1).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/deps.sh"

build_dir="$root/build"
extra=()
if [ "${SANITIZE:-0}" = "1" ]; then
  build_dir="$root/build-asan"
  extra+=(-DCARTEVA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
fi

cmake -S "$root" -B "$build_dir" -G Ninja "${extra[@]}" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
echo "$build_dir"
