#!/usr/bin/env bash
# Configures (when needed) and builds into build/ (build-asan/ with SANITIZE=1, build-tsan/ with
# TSAN=1): everything, or only the targets named as arguments.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/deps.sh" >&2

build_dir="$root/build"
extra=()
if [ "${SANITIZE:-0}" = "1" ]; then
  build_dir="$root/build-asan"
  extra+=(-DCARTEVA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
elif [ "${TSAN:-0}" = "1" ]; then
  build_dir="$root/build-tsan"
  extra+=(-DCARTEVA_TSAN=ON)
fi

# Build output goes to stderr so that callers can take the build folder from stdout. A folder that
# is configured already is only built: the build itself runs CMake again when a build file changed.
if [ ! -f "$build_dir/build.ninja" ] || [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build_dir" -G Ninja "${extra[@]}" >&2
fi
targets=()
[ $# -eq 0 ] || targets=(--target "$@")
cmake --build "$build_dir" --parallel "$(nproc)" "${targets[@]}" >&2
echo "$build_dir"
