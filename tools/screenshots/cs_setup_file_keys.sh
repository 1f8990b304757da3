# The keys of the file dialogs of "Coordinate System Setup": the World map's "Coordinate system..."
# chooser opens the Setup of its geographic system (the "..." button), whose WKT page offers
# Import... and Export.... Esc in the Export... file dialog closes that dialog and leaves the Setup
# open; Export... again, a file name typed and Enter write the file (the run fails unless it exists)
# and leave the Setup open. Run by scripts/screenshots.sh, which provides $window, $work, shot,
# settle, xdo, click_on and the checks.

source "$root/tools/screenshots/lib/program.sh"
program_fill_screen
choose_chapter "World"
open_cs_setup_wkt_page
shot setup

click_on "Export..."
await_window '^Save' >/dev/null
settle 2
shot export-dialog
expect_change setup export-dialog
xdotool key Escape
settle 2
shot after-escape
expect_window '^Coordinate System Setup$' >/dev/null
expect_change export-dialog after-escape

target="$work/tmp/exported.prj"
click_on "Export..."
await_window '^Save' >/dev/null
xdotool key ctrl+a
xdotool type --delay 20 "$target"
settle 1
shot export-typed
xdotool key Return
settle 3
shot after-enter
expect_window '^Coordinate System Setup$' >/dev/null
if [ ! -s "$target" ]; then
  echo "$0: Enter in the Export... dialog wrote no $target" >&2
  exit 1
fi
echo "exported: $(head -c 120 "$target")"
