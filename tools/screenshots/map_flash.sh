# "Flash element(s)" under the attribute grid of the sample's countries: Brazil and the eleven rows
# above it picked in the grid, then flashed one after another; the screen is
# taken several times while they flash (each four rounds of red and yellow, a tenth of a second
# each) and once after. Run by scripts/screenshots.sh, which provides $window, shot, settle, xdo,
# click_on, place_of and fill_screen; the legend row, a name in the grid and the button are found
# in the running program.

fill_screen "$window"
settle 4

click_on "countries"
settle 4
shot grid
# A click on a name in the grid, then typing the name's first letters picks that row.
click_on "${GRID_FIRST_NAME:-Norway}"
settle "${REPAINT_SETTLE:-3}"
xdotool type --delay 150 "Brazil"
settle 4
expect_current "Brazil"
# Shift with the Up key, eleven times, picks the rows above Brazil as well; each pick repaints the
# map, and a key that comes while it repaints is swallowed, so each waits for the last repaint.
for _ in 1 2 3 4 5 6 7 8 9 10 11; do
  xdotool key shift+Up
  settle "${PICK_SETTLE:-1.5}"
done
settle 3
shot picked
expect_change grid picked

# "Flash element(s)", one of the buttons under the grid. The captures run one after another from
# just before the click on, in a process of their own, while the countries flash.
place="$(place_of find "Flash element(s)")"
# shellcheck disable=SC2086
xdo mousemove $place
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
expect_change picked flashing-2
