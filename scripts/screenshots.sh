#!/usr/bin/env bash
# Takes screenshots of the program on the sample collection:
#
#   scripts/screenshots.sh SCENARIO
#
# Builds carteva, runs a copy of it with a copy of bin/carteva.db in a temporary folder (its own
# home, settings and single-instance socket, so a running program is not disturbed) on a virtual
# X server of 1600 x 1000 pixels with openbox, waits for the main window and then runs the steps of
# tools/screenshots/SCENARIO.sh. A scenario drives the program with xdotool and calls
# "shot NAME" for each picture, which lands in build/screenshots/SCENARIO-NAME.png. Every process
# started here is ended by its process id when the script ends, also when a step fails.
#
# Every step that waits for the X server or the window manager (xdotool's --sync and search, the
# screen capture) runs through "xdo" or "shot", bounded by STEP_TIMEOUT seconds (default 30): on a
# loaded machine an event that never comes would otherwise hang the run (the first window may take
# START_TIMEOUT seconds, default 120). A step that runs out of time
# or fails ends the run with a message naming it.
#
# A scenario finds what it clicks from the running program, not from fixed pixels: the program
# answers questions about its visible widgets through a folder named in CARTEVA_SCENARIO_FOLDER
# ("click_on TEXT" clicks the row, button, command or tab that reads TEXT, "click_check_of TEXT" the
# check box of a row, "click_map LON LAT" the map where it shows that place of the Earth, and
# "place_of find TEXT" and "map_place LON LAT" print such a place for steps of the scenario's own). A step whose outcome does not come fails the run: "expect_window PATTERN" (a
# window by its title), "expect_current TEXT" (the focused list's current row) and
# "expect_change FIRST SECOND" (two pictures taken with shot must differ).
#
# A scenario for a window that no command of the program reaches yet names a probe program of the
# build's tests/ folder in its header, run in place of carteva, and the title of its first window:
#   # probe: ui_pickers_probe symbol:star.svg font:Wingdings:225:NORMAL
#   # window: ^File Symbol$
# A scenario may also name further build targets it runs (their programs are in the build folder),
# and an SQL script (beside the scenarios) that changes the temporary copy of the program database
# before the program starts:
#   # build: relief_store
#   # database: lib/world_countries_only.sql
# and settings of the program's environment (such as a device-pixel ratio), as NAME=value words:
#   # environment: QT_SCALE_FACTOR=2
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

scenario="${1:-}"
if ! [[ "$scenario" =~ ^[A-Za-z0-9_-]+$ ]] || [ ! -f "$root/tools/screenshots/$scenario.sh" ]; then
  echo "usage: $0 SCENARIO (one of: $(cd "$root/tools/screenshots" && ls -1 *.sh | sed 's/\.sh$//' | tr '\n' ' '))" >&2
  exit 2
fi

bash "$root/scripts/deps.sh" >&2
build_dir="$root/build"
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S "$root" -B "$build_dir" -G Ninja >&2
fi
# The probe and its arguments, and the title of the window to wait for.
read -r -a probe <<<"$(sed -n 's/^# probe: //p' "$root/tools/screenshots/$scenario.sh" | head -n 1)"
window_title="$(sed -n 's/^# window: //p' "$root/tools/screenshots/$scenario.sh" | head -n 1)"
if [ "${#probe[@]}" -gt 0 ] && ! [[ "${probe[0]}" =~ ^[A-Za-z0-9_]+$ ]]; then
  echo "$0: the probe must be a target name: ${probe[0]}" >&2
  exit 2
fi
read -r -a helpers <<<"$(sed -n 's/^# build: //p' "$root/tools/screenshots/$scenario.sh" | head -n 1)"
database_script="$(sed -n 's/^# database: //p' "$root/tools/screenshots/$scenario.sh" | head -n 1)"
read -r -a environment <<<"$(sed -n 's/^# environment: //p' "$root/tools/screenshots/$scenario.sh" | head -n 1)"
for setting in "${environment[@]}"; do
  if ! [[ "$setting" =~ ^[A-Z_][A-Z0-9_]*=[A-Za-z0-9._-]*$ ]]; then
    echo "$0: an environment setting must read NAME=value: $setting" >&2
    exit 2
  fi
done
for target in "${helpers[@]}"; do
  if ! [[ "$target" =~ ^[A-Za-z0-9_]+$ ]]; then
    echo "$0: a build target must be a target name: $target" >&2
    exit 2
  fi
done
if [ -n "$database_script" ] && { [[ "$database_script" == *..* ]] || [ ! -f "$root/tools/screenshots/$database_script" ]; }; then
  echo "$0: the database script must be a file beside the scenarios: $database_script" >&2
  exit 2
fi
cmake --build "$build_dir" --parallel "${JOBS:-2}" --target "${probe[0]:-carteva}" "${helpers[@]}" >&2

work="$(mktemp -d "${TMPDIR:-/tmp}/carteva-shots.XXXXXX")"
pids=()
# Ends a process started here: politely, then after five seconds for good, so that the end of a run
# never waits on a process that does not stop.
stop_process() {
  kill "$1" 2>/dev/null || return 0
  for _ in $(seq 50); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
cleanup() {
  local status=$?
  # A failed run shows the end of the program's own output, which names why it did not come up.
  if [ "$status" -ne 0 ]; then
    echo "$0: the program's last output:" >&2
    tail -n 20 "$work/carteva.log" >&2 2>/dev/null || true
    # And the screen as it was, for a look at what stood in the way.
    mkdir -p "$build_dir/screenshots"
    [ -z "${display:-}" ] || DISPLAY=":$display" timeout 20 import -window root "$build_dir/screenshots/$scenario-failed.png" 2>/dev/null || true
  fi
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    stop_process "${pids[i]}"
  done
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT INT TERM

# The program as it runs installed: carteva with bin/ (its database, help and SQLite library)
# beside it, and the sample data it names relative to its folder.
cp "$build_dir/carteva" "$work/"
cp -r "$build_dir/bin" "$work/bin"
ln -s "$build_dir/data" "$work/data"
if [ -n "$database_script" ]; then
  sqlite3 -bail "$work/bin/carteva.db" ".read $root/tools/screenshots/$database_script"
fi
mkdir -p "$work/home" "$work/config" "$work/runtime" "$work/tmp" "$work/questions"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work/tmp"
# The folder through which the program answers where things are (see "ask" below).
export CARTEVA_SCENARIO_FOLDER="$work/questions"

# A display number nobody uses.
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
  display=$((display + 1))
done
Xvfb ":$display" -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  sleep 0.1
done
export DISPLAY=":$display"
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb

step_timeout="${STEP_TIMEOUT:-30}"
# xdotool with a bound on its waiting; exits the run with the step named when it runs out of time or fails.
xdo() {
  local status=0 attempt
  # A search walks every window, and one that closes during the walk (a completion list, a dialog
  # going away) ends it with X's BadWindow: a search, which changes nothing, is tried again.
  for attempt in 1 2 3; do
    status=0
    timeout "$step_timeout" xdotool "$@" || status=$?
    [ "$1" = search ] && [ "$status" -ne 0 ] && [ "$status" -ne 124 ] || break
  done
  if [ "$status" -eq 124 ]; then
    echo "$0: step 'xdotool $*' did not finish within $step_timeout s" >&2
    exit 1
  elif [ "$status" -ne 0 ]; then
    echo "$0: step 'xdotool $*' failed with status $status" >&2
    exit 1
  fi
}

openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
# A window the program shows before the window manager manages the screen may stay unmapped: the
# program starts once openbox has announced itself on the root window.
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
if [ "${#probe[@]}" -gt 0 ]; then
  (cd "$work" && exec env "${environment[@]}" "$build_dir/tests/${probe[0]}" "${probe[@]:1}") >"$work/carteva.log" 2>&1 &
else
  (cd "$work" && exec env "${environment[@]}" ./carteva /NAS) >"$work/carteva.log" 2>&1 &
fi
pids+=($!)

# The main window bears the product's name.
window="$(step_timeout="${START_TIMEOUT:-120}" xdo search --sync --onlyvisible --name "${window_title:-^Carteva}" | head -n 1)"
if [ -z "$window" ]; then
  echo "$0: no visible window named '${window_title:-^Carteva}' appeared" >&2
  exit 1
fi
xdo windowactivate --sync "$window"

out="$build_dir/screenshots"
mkdir -p "$out"
# The steps a scenario may use besides xdotool.
shot() {
  if ! timeout "$step_timeout" import -window root "$out/$scenario-$1.png"; then
    echo "$0: the screen capture '$1' did not finish within $step_timeout s or failed" >&2
    exit 1
  fi
  echo "$out/$scenario-$1.png"
}
# Makes the window fill the screen. No --sync here: xdotool would wait for a change of place or size,
# which never comes when the window already has it; the settle after it gives the window manager time.
fill_screen() {
  xdo windowmove "$1" 0 0
  xdo windowsize "$1" 100% 100%
  settle 1
}
settle() { sleep "${1:-2}"; }

# Asks the running program a question (find TEXT, check TEXT, current, title) and prints its answer;
# the program answers within a tenth of a second unless it is busy, so the wait is bounded by
# STEP_TIMEOUT and a question left unanswered fails the run.
ask() {
  local answer_file="$CARTEVA_SCENARIO_FOLDER/answer"
  rm -f "$answer_file"
  printf '%s\n' "$*" >"$CARTEVA_SCENARIO_FOLDER/question.tmp"
  mv "$CARTEVA_SCENARIO_FOLDER/question.tmp" "$CARTEVA_SCENARIO_FOLDER/question"
  local waited=0
  while [ ! -f "$answer_file" ]; do
    if [ "$waited" -ge $((step_timeout * 10)) ]; then
      echo "$0: the program did not answer '$*' within $step_timeout s" >&2
      exit 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  cat "$answer_file"
  rm -f "$answer_file"
}
# The screen place of what reads TEXT (a row, a button, a command's button, a tab, an object name);
# the run fails when the program shows no such thing within STEP_TIMEOUT seconds.
place_of() {
  local answer waited=0
  while :; do
    answer="$(ask "$@")" || exit 1
    [ "$answer" != none ] && break
    if [ "$waited" -ge "$step_timeout" ]; then
      echo "$0: the program shows nothing that answers '$*'" >&2
      exit 1
    fi
    sleep 1
    waited=$((waited + 1))
  done
  echo "$answer"
}
# Clicks what reads TEXT, found in the running program.
click_on() {
  local place
  place="$(place_of find "$*")" || exit 1
  # shellcheck disable=SC2086
  xdo mousemove $place click 1
}
# Clicks the check box of the row that reads TEXT.
click_check_of() {
  local place
  place="$(place_of check "$*")" || exit 1
  # shellcheck disable=SC2086
  xdo mousemove $place click 1
}
# The screen place of the map's point at longitude LON and latitude LAT (WGS 84 degrees, brought
# into the map's own coordinate system by the program); the run fails when no map shows it.
map_place() {
  place_of map "$1" "$2"
}
# Clicks the map where it shows longitude LON and latitude LAT, whatever the window's size.
click_map() {
  local place
  place="$(map_place "$1" "$2")" || exit 1
  # shellcheck disable=SC2086
  xdo mousemove $place click 1
}
# Fails the run unless the focused list's current row reads TEXT.
expect_current() {
  local current
  current="$(ask current)" || exit 1
  if [ "$current" != "$*" ]; then
    echo "$0: the current row reads '$current', not '$*'" >&2
    exit 1
  fi
}
# Waits for a visible window whose title matches PATTERN and prints its id; the run fails when it
# does not come within STEP_TIMEOUT seconds.
expect_window() {
  xdo search --sync --onlyvisible --name "$1" | head -n 1
}
# Fails the run when the pictures FIRST and SECOND (names given to shot) are the same: the step
# between them was to change what the screen shows.
expect_change() {
  local differing
  differing="$(compare -metric AE "$out/$scenario-$1.png" "$out/$scenario-$2.png" null: 2>&1 >/dev/null || true)"
  if [ "${differing%% *}" = 0 ]; then
    echo "$0: nothing changed on the screen between '$1' and '$2'" >&2
    exit 1
  fi
}

settle 3
# shellcheck source=/dev/null
source "$root/tools/screenshots/$scenario.sh"
