# The sample map "Earth": the photograph of the Earth under the country outlines, a coast seen close,
# the picture switched off in the legend, and the view "Europe from space" in an equal-area system.
# Run by scripts/screenshots.sh, which provides $window, shot, settle, xdo and fill_screen; positions
# are window-relative on its 1600 x 1000 screen (the main window maximised).

fill_screen "$window"
settle 4

# The chapter tree lies at the left of the project window, under its header: "World", "Europe",
# "South America" and "Geoid heights" on its first rows, then "Earth from space" and its chapter
# "Europe from space".
xdotool mousemove --window "$window" "${CHAPTER_EARTH_X:-80}" "${CHAPTER_EARTH_Y:-182}" click 1
settle 6
shot earth

# Close on the coast of West Africa: the wheel zooms in about the pointer.
xdotool mousemove --window "$window" "${COAST_X:-790}" "${COAST_Y:-460}"
for _ in 1 2 3 4 5 6; do
  xdotool click 4
  settle 1
done
settle 4
shot coast

xdotool mousemove --window "$window" "${CHAPTER_EUROPE_SPACE_X:-96}" "${CHAPTER_EUROPE_SPACE_Y:-196}" click 1
settle 8
shot europe-from-space

# Back on the map, the picture switched off by its box in the legend.
xdotool mousemove --window "$window" "${CHAPTER_EARTH_X:-80}" "${CHAPTER_EARTH_Y:-182}" click 1
settle 6
xdotool mousemove --window "$window" "${LEGEND_PICTURE_X:-1375}" "${LEGEND_PICTURE_Y:-224}" click 1
settle 6
shot earth-picture-off
