# Panning the sample's map of Europe, zoomed in twice: "Pan mode" chosen in the Tools bar, the map
# dragged by 240 x 120 pixels and shot while the mouse key is still down (the drawn picture moves
# with the pointer, the part that comes into view shows the background), then after the release
# (all of it drawn). Run by scripts/screenshots.sh, which provides $window, shot, settle, xdo and
# fill_screen; positions are window-relative on its 1600 x 1000 screen (the main window maximised).

fill_screen "$window"
settle 4
# Closer, so that the map can move every way: the keys reach the project window once a click on the
# chapter "Europe" (the second row of the table of contents) gave it the focus.
xdotool mousemove --window "$window" "${CHAPTER_X:-80}" "${CHAPTER_EUROPE_Y:-166}" click 1
settle 3
xdotool key KP_Add
settle 3
xdotool key KP_Add
settle 4
shot before

# "Pan mode", the second of the three mode buttons in the Tools bar.
xdotool mousemove --window "$window" "${PAN_MODE_X:-704}" "${PAN_MODE_Y:-76}" click 1
settle 2

xdotool mousemove --window "$window" "${MAP_X:-800}" "${MAP_Y:-420}" mousedown 1
settle 1
for step in 1 2 3 4 5 6 7 8; do
  xdotool mousemove --window "$window" "$((${MAP_X:-800} - 30 * step))" "$((${MAP_Y:-420} - 15 * step))"
  sleep 0.2
done
settle 1
shot during-drag
xdotool mouseup 1
settle 4
shot after-release
