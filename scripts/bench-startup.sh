#!/usr/bin/env bash
# Builds the program and measures its start-up to the first painted map on the sample database,
# against a bare Qt window, in fresh processes (two rounds: the first may build index files).
# Needs a display; under none it runs in a virtual X server.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$(bash "$root/scripts/build.sh")"
if [[ -z "${DISPLAY:-}" && "${QT_QPA_PLATFORM:-}" != offscreen ]] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$build_dir/carteva_first_paint"
fi
exec "$build_dir/carteva_first_paint"
