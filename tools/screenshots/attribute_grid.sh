# The attribute grid of the sample's countries under the world map, scrolled to Côte d'Ivoire. Run by
# scripts/screenshots.sh, which provides $window, shot, settle, xdo and fill_screen; positions are
# window-relative on its 1600 x 1000 screen (the main window maximised).

fill_screen "$window"
settle 4
shot map

# The legend lies right of the map: "countries" on the row under the disputed borders and their legend.
xdotool mousemove --window "$window" "${LEGEND_COUNTRIES_X:-1400}" "${LEGEND_COUNTRIES_Y:-196}" click 1
settle 4
shot countries

# A click on a name in the grid, then typing the name's first letters finds it. Each change of the
# pick repaints the map at once, and letters that come while the map is still repainting are
# swallowed by its busy state (only Esc counts then): the typing waits for the click's repaint.
xdotool mousemove --window "$window" "${GRID_NAME_X:-420}" "${GRID_NAME_Y:-760}" click 1
settle "${REPAINT_SETTLE:-3}"
xdotool type --delay 150 "Côte"
settle 3
shot cote-divoire

# The by-data buttons under the grid: select, centre and zoom to act on the picked rows' countries.
by_data_y="${BY_DATA_Y:-966}"
pick() {
  xdotool mousemove --window "$window" "$1" "$by_data_y" click 1
  settle "${REPAINT_SETTLE:-3}"
  xdotool mousemove --window "$window" "${GRID_NAME_X:-420}" "${GRID_NAME_Y:-760}" click 1
  settle "${REPAINT_SETTLE:-3}"
  xdotool type --delay 150 "$2"
  settle 4
}
pick "${SELECT_BY_DATA_X:-320}" "Brazil"
shot select-brazil
pick "${CENTER_BY_DATA_X:-449}" "Japan"
shot center-japan
pick "${ZOOM_TO_BY_DATA_X:-586}" "Chile"
shot zoom-to-chile
