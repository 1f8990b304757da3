# "Flash element(s)" under the attribute grid of the sample's countries: Brazil and the eleven rows
# above it (Lebanon to Armenia) picked in the grid, then flashed one after another; the screen is
# taken several times while they flash (each four rounds of red and yellow, a tenth of a second
# each) and once after. Run by scripts/screenshots.sh, which provides
# $window, shot, settle, xdo and fill_screen; positions are window-relative on its 1600 x 1000 screen
# (the main window maximised).

fill_screen "$window"
settle 4

# The legend lies right of the map: "countries" on the row under the disputed borders and their legend.
xdotool mousemove --window "$window" "${LEGEND_COUNTRIES_X:-1400}" "${LEGEND_COUNTRIES_Y:-196}" click 1
settle 4
# A click on a name in the grid, then typing the name's first letters picks that row.
xdotool mousemove --window "$window" "${GRID_NAME_X:-420}" "${GRID_NAME_Y:-760}" click 1
settle "${REPAINT_SETTLE:-3}"
xdotool type --delay 150 "Brazil"
settle 4
# Shift with a click on the first row shown (Lebanon) picks it and the rows down to Brazil.
xdotool mousemove --window "$window" "${GRID_NAME_X:-420}" "${GRID_FIRST_ROW_Y:-722}"
xdotool keydown shift click 1 keyup shift
settle 4
shot picked

# "Flash element(s)", the fifth of the buttons under the grid. The captures run one after another
# from just before the click on, in a process of their own, while the countries flash.
xdotool mousemove --window "$window" "${FLASH_BY_DATA_X:-922}" "${BY_DATA_Y:-966}"
(
  trap - EXIT INT TERM
  for n in 1 2 3 4 5 6; do
    timeout "$step_timeout" import -window root "$out/$scenario-flashing-$n.png" || exit 1
  done
) &
captures=$!
sleep 0.3
xdotool click 1
if ! wait "$captures"; then
  echo "$0: the captures during the flash failed" >&2
  exit 1
fi
settle 3
shot after
