# Import... on the WKT page of "Coordinate System Setup" with a name typed in its file dialog: while
# the name is typed the dialog lists the names that complete it ("typing"); Enter with that list
# showing imports the file, and nothing of the file dialog, its list neither, stays over the Setup's
# buttons ("imported"). Run by scripts/screenshots.sh, which provides $window, $work, shot, settle,
# xdo, click_on and the checks.

source "$root/tools/screenshots/lib/program.sh"
program_fill_screen
choose_chapter "World"
open_cs_setup_wkt_page

click_on "Import..."
await_window '^Open' >/dev/null
xdotool key ctrl+a
xdotool type --delay 40 "$work/data/naturalearth/"
settle 2
shot typing
xdotool type --delay 40 "disputed_borders.prj"
settle 1
xdotool key Return
settle 3
shot imported
expect_window '^Coordinate System Setup$' >/dev/null
expect_change typing imported
