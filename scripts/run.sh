#!/usr/bin/env bash
# Builds the program (only what it needs: not the tests) and runs it on the bundled sample database.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$(bash "$root/scripts/build.sh" carteva)"
exec "$build_dir/carteva" "$@"
