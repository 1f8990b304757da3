#!/usr/bin/env bash
# Configures and builds into build/ (build-asan/ with SANITIZE=1).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/deps.sh" >&2

build_dir="$root/build"
extra=()
if [ "${SANITIZE:-0}" = "1" ]; then
  build_dir="$root/build-asan"
  extra+=(-DCARTEVA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
fi

# Build output goes to stderr so that callers can take the build folder from stdout.
cmake -S "$root" -B "$build_dir" -G Ninja "${extra[@]}" >&2
cmake --build "$build_dir" --parallel "$(nproc)" >&2
echo "$build_dir"
