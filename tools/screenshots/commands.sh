# The project window's commands on the sample collection: the Tools bar and View menu they join,
# the keypad's zoom keys, "Zoom to layer", "Zoom to startup extent", the pop-ups of the legend and
# the map, "Table of contents" off, and a collapsed legend row that the document keeps. Run by
# scripts/screenshots.sh, which provides $window, shot, settle, xdo, click_on, place_of, map_place,
# fill_screen and the checks; chapters, legend rows and places of the map are found in the running
# program, and each step that is to change the screen must change it.

fill_screen "$window"
settle 4
shot tools

xdotool key alt+v
settle 1
shot view-menu
expect_change tools view-menu
xdotool key Escape
settle 1

# The keys reach the project window while the focus is in it: a click on the chosen chapter "World".
chapter() { click_on "$1"; settle 4; }
chapter "World"
shot world
presses=0
previous=world
for key in KP_Add KP_Add KP_Subtract; do
  xdotool key "$key"
  settle 3
  shot "key-$key-$((++presses))"
  expect_change "$previous" "key-$key-$presses"
  previous="key-$key-$presses"
done

# "Zoom to layer" on the disputed borders, from the legend's pop-up (its last command).
place="$(place_of find "disputed_borders")"
# shellcheck disable=SC2086
xdo mousemove $place click 1
settle 2
xdotool click 3
settle 1
shot legend-popup
expect_change "$previous" legend-popup
xdotool key Up Return
settle 4
shot zoom-to-borders
expect_change legend-popup zoom-to-borders

# "Europe", moved away with the keypad, then back with "Zoom to startup extent", the last command of
# the map's pop-up.
chapter "Europe"
shot europe
xdotool key KP_Subtract
settle 2
xdotool key KP_Subtract
settle 3
shot europe-moved
expect_change europe europe-moved
place="$(map_place 10 50)"
# shellcheck disable=SC2086
xdo mousemove $place click 3
settle 1
shot map-popup
expect_change europe-moved map-popup
xdotool key Up Return
settle 4
shot europe-startup
expect_change map-popup europe-startup

# "Table of contents" off (the View menu's first command), and on again.
xdotool key alt+v
settle 1
xdotool key Return
settle 2
shot toc-off
expect_change europe-startup toc-off
xdotool key alt+v
settle 1
xdotool key Return
settle 2

# The countries row collapsed on "World"; "South America" and back: the row stays collapsed.
chapter "World"
click_on "countries"
settle 2
shot countries-expanded
xdotool key Left
settle 3
shot countries-collapsed
expect_change countries-expanded countries-collapsed
chapter "South America"
shot south-america
chapter "World"
shot world-still-collapsed
expect_change south-america world-still-collapsed
