# The legend's keys on the sample map "World": the countries row (the lower one) selected, Alt+Up
# puts it above the disputed borders and the map redraws with the country fills over the borders,
# which vanish; Alt+Down puts it back. Then Alt+double click on the row, which opens the layer
# properties unless the window manager takes Alt with the mouse for itself.
# Run by scripts/screenshots.sh, which provides $window, shot, settle, xdo and fill_screen; positions
# are window-relative on its 1600 x 1000 screen (the main window maximised).

fill_screen "$window"
settle 4

# The legend lies at the right of the map: "Disputed borders" on its first row, "Countries" below.
xdotool mousemove --window "$window" "${LEGEND_COUNTRIES_X:-1420}" "${LEGEND_COUNTRIES_Y:-147}" click 1
settle 2
shot before

xdotool key alt+Up
# The map is written and redrawn a second or so after the last move.
settle 5
shot alt-up

xdotool key alt+Down
settle 5
shot alt-down

# Alt with a double click: openbox moves windows with Alt and the left button.
xdotool mousemove --window "$window" "${LEGEND_COUNTRIES_X:-1420}" "${LEGEND_COUNTRIES_Y:-147}"
xdotool keydown alt click --repeat 2 --delay 80 1 keyup alt
settle 3
shot alt-double-click
xdotool key Escape
settle 2

# Alt+Enter, the keyboard path to the same dialog.
xdotool key alt+Return
settle 3
shot alt-enter
xdotool key Escape
settle 2
