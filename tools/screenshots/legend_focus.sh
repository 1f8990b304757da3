# The focus after a legend move on the sample map "World": the countries row chosen, Alt+Up moves it
# above the disputed borders, and the Down key that follows walks the legend (the chosen row goes
# down) instead of changing a list elsewhere in the window, such as the scale unit under the map.
# Run by scripts/screenshots.sh, which provides $window, shot, settle, xdo and fill_screen; positions
# are window-relative on its 1600 x 1000 screen (the main window maximised).

fill_screen "$window"
settle 4

# The legend lies at the right of the map: "Disputed borders" on its first row, "Countries" below.
xdotool mousemove --window "$window" "${LEGEND_COUNTRIES_X:-1420}" "${LEGEND_COUNTRIES_Y:-196}" click 1
settle 2
xdotool key alt+Up
# The map is written and redrawn a second or so after the last move.
settle 5
shot alt-up
xdotool key Down
settle 3
shot down
