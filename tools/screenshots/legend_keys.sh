# The legend's keys on the sample map "World": the countries row (the lower one) selected, Alt+Up
# puts it above the disputed borders and the map redraws with the country fills over the borders,
# which vanish; Alt+Down puts it back. Then Alt+double click on the row, which opens the layer
# properties unless the window manager takes Alt with the mouse for itself. The row is found by its
# caption in the running program, and each key must leave it the legend's current row.
# Run by scripts/screenshots.sh, which provides $window, shot, settle, click_on and the checks.

fill_screen "$window"
settle 4

click_on "countries"
settle 2
expect_current "countries"
shot before

xdotool key alt+Up
# The map is written and redrawn a second or so after the last move.
settle 5
shot alt-up
expect_current "countries"
expect_change before alt-up

xdotool key alt+Down
settle 5
shot alt-down
expect_current "countries"
expect_change alt-up alt-down

# Alt with a double click: openbox moves windows with Alt and the left button.
place="$(place_of find "countries")"
# shellcheck disable=SC2086
xdotool mousemove $place
xdotool keydown alt click --repeat 2 --delay 80 1 keyup alt
settle 3
shot alt-double-click
xdotool key Escape
settle 2

# Alt+Enter, the keyboard path to the same dialog.
expect_current "countries"
xdotool key alt+Return
expect_window '^Vector: ' >/dev/null
settle 3
shot alt-enter
xdotool key Escape
settle 2
