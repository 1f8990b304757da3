# The focus after a legend move on the sample map "World": the countries row chosen, Alt+Up moves it
# above the disputed borders, and the Down key that follows walks the legend (the chosen row goes
# down) instead of changing a list elsewhere in the window, such as the scale unit under the map.
# Run by scripts/screenshots.sh, which provides $window, shot, settle, click_on, fill_screen and the
# checks; the row is found by its caption, and each key must leave the focus in the legend.

fill_screen "$window"
settle 4

click_on "countries"
settle 2
expect_current "countries"
shot chosen

xdotool key alt+Up
# The map is written and redrawn a second or so after the last move.
settle 5
shot alt-up
expect_current "countries"
expect_change chosen alt-up

xdotool key Down
settle 3
shot down
# The row under the moved countries row: its own "Legend:" row, still in the legend.
expect_current "Legend:"
expect_change alt-up down
