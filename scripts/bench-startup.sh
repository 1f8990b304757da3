#!/usr/bin/env bash
# Builds the program's files and the start-up timer, and measures the start-up to the first painted
# map on the sample database against a bare Qt window, in fresh processes (two rounds: the first may
# build index files). Needs a display; under none it runs in a virtual X server. The timer's status
# is the script's: non-zero, with the reason on standard error, when it saw no drawn map. Pin it for
# figures worth comparing: taskset -c 0,1 bash scripts/bench-startup.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$(bash "$root/scripts/build.sh" carteva_program_files carteva_first_paint)"
no_display() { [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; }
if no_display && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$build_dir/carteva_first_paint"
fi
exec "$build_dir/carteva_first_paint"
