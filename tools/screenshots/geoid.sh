# The map "Geoid" of the sample collection: the EGM96 geoid grid coloured by altitude zones under the
# countries' outlines, with one legend row per labelled zone; then the same map with the grid
# switched off in the legend. Run by scripts/screenshots.sh, which provides $window, shot, settle,
# xdo and fill_screen; positions are window-relative on its 1600 x 1000 screen (the main window
# maximised).

fill_screen "$window"
settle 4

# The chapter tree lies at the left of the project window: "World" on its first row, its chapters
# "Europe" and "South America" below it, then the chapter "Geoid heights".
xdotool mousemove --window "$window" "${CHAPTER_GEOID_X:-60}" "${CHAPTER_GEOID_Y:-146}" click 1
settle 6
shot geoid

# The grid is the map's first layer: its row is the lower of the two layer rows of the legend at the
# right; its check box switches it off.
xdotool mousemove --window "$window" "${GRID_SWITCH_X:-1375}" "${GRID_SWITCH_Y:-117}" click 1
settle 4
shot geoid-grid-off
