# The attribute grid of the sample's countries under the world map, scrolled to Côte d'Ivoire, and
# the by-data buttons under it acting on a picked row's country. Run by scripts/screenshots.sh,
# which provides $window, shot, settle, xdo, click_on, fill_screen and the checks; the legend row,
# a name in the grid and the buttons are found in the running program, and each step must change
# the screen.

fill_screen "$window"
settle 4
shot map

click_on "countries"
settle 4
shot countries
expect_change map countries

# A click on a name in the grid, then typing the name's first letters finds it. Each change of the
# pick repaints the map at once, and letters that come while the map is still repainting are
# swallowed by its busy state (only Esc counts then): the typing waits for the click's repaint.
grid_name="${GRID_FIRST_NAME:-Norway}"
click_on "$grid_name"
settle "${REPAINT_SETTLE:-3}"
xdotool type --delay 150 "Côte"
settle 3
shot cote-divoire
expect_current "Côte d'Ivoire"
expect_change countries cote-divoire

# The by-data buttons under the grid: select, centre and zoom to act on the picked row's country.
# After a button, a click on the name picked last gives the grid the keys again.
picked="Côte d'Ivoire"
pick() {
  click_on "$1"
  settle "${REPAINT_SETTLE:-3}"
  click_on "$picked"
  settle "${REPAINT_SETTLE:-3}"
  xdotool type --delay 150 "$2"
  settle 4
  expect_current "$2"
  picked="$2"
}
pick "Select element(s)" "Brazil"
shot select-brazil
expect_change cote-divoire select-brazil
pick "Center element(s)" "Japan"
shot center-japan
expect_change select-brazil center-japan
pick "Zoom to element(s)" "Chile"
shot zoom-to-chile
expect_change center-japan zoom-to-chile
