# The project window's commands on the sample collection: the Tools bar and View menu they join,
# the keypad's zoom keys, "Zoom to layer", "Zoom to startup extent", the pop-ups of the legend and
# the map, "Table of contents" off, and a collapsed legend row that the document keeps. Run by
# scripts/screenshots.sh, which provides $window, shot, settle, xdo and fill_screen; positions are
# window-relative on its 1600 x 1000 screen (the main window maximised).

fill_screen "$window"
settle 4
shot tools

xdotool key alt+v
settle 1
shot view-menu
xdotool key Escape
settle 1

# The keys reach the project window while the focus is in it: a click on the chosen chapter "World".
chapter() { xdotool mousemove --window "$window" "${CHAPTER_X:-80}" "$1" click 1; settle 4; }
chapter "${CHAPTER_WORLD_Y:-129}"
presses=0
for key in KP_Add KP_Add KP_Subtract; do
  xdotool key "$key"
  settle 3
  shot "key-$key-$((++presses))"
done

# "Zoom to layer" on the disputed borders, from the legend's pop-up (its last command).
legend_row() { xdotool mousemove --window "$window" "${LEGEND_X:-1460}" "$1"; }
legend_row "${LEGEND_BORDERS_Y:-129}"
xdotool click 1
settle 2
xdotool click 3
settle 1
shot legend-popup
xdotool key Up Return
settle 4
shot zoom-to-borders

# "Europe", moved away with the keypad, then back with "Zoom to startup extent", the last command of
# the map's pop-up.
chapter "${CHAPTER_EUROPE_Y:-143}"
shot europe
xdotool key KP_Subtract
settle 2
xdotool key KP_Subtract
settle 3
shot europe-moved
xdotool mousemove --window "$window" "${MAP_X:-700}" "${MAP_Y:-500}" click 3
settle 1
shot map-popup
xdotool key Up Return
settle 4
shot europe-startup

# "Table of contents" off (the View menu's first command), and on again.
xdotool key alt+v
settle 1
xdotool key Return
settle 2
shot toc-off
xdotool key alt+v
settle 1
xdotool key Return
settle 2

# The countries row collapsed on "World"; "South America" and back: the row stays collapsed.
chapter "${CHAPTER_WORLD_Y:-129}"
legend_row "${LEGEND_COUNTRIES_Y:-175}"
xdotool click 1
settle 2
xdotool key Left
settle 3
shot countries-collapsed
chapter "${CHAPTER_SOUTH_AMERICA_Y:-157}"
shot south-america
chapter "${CHAPTER_WORLD_Y:-129}"
shot world-still-collapsed
