#!/usr/bin/env bash
# Builds everything and runs every test (SANITIZE=1 runs them under ASan and UBSan, TSAN=1 under
# ThreadSanitizer). Arguments go to ctest: TSAN=1 bash scripts/test.sh -R WebTiles.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$(bash "$root/scripts/build.sh")"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# Tests start helper programs (QProcess forks, then runs them) while threads are running.
export TSAN_OPTIONS="suppressions=$root/tests/tsan.supp:die_after_fork=0${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)" "$@"
