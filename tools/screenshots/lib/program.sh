# Steps shared by the scenarios that drive the program itself on the sample collection (sourced by
# them; scripts/screenshots.sh provides $window, $work, shot, settle, xdo, fill_screen, click_on and
# the checks). Chapters and legend rows are found by their captions in the running program; the
# positions left are relative to the window they name, on the script's 1600 x 1000 screen with the
# main window filling it.

# The main window fills the screen, so that the table of contents, the map and the legend sit where
# the positions below expect them.
program_fill_screen() {
  fill_screen "$window"
  settle 4
}

# Clicks a chapter of the table of contents by its caption, found in the running program, and waits
# for its map.
choose_chapter() {
  click_on "$1"
  settle "${2:-5}"
}

# Clicks a layer row of the legend by its caption, so that the layer commands act on that layer;
# the run fails unless the row then is the legend's current one.
choose_legend_row() {
  click_on "$1"
  settle 2
  expect_current "$1"
}

# Waits for a window by the pattern of its title, activates it and prints its id.
await_window() {
  local id
  id="$(xdo search --sync --onlyvisible --name "$1" | head -n 1)"
  xdo windowactivate --sync "$id"
  settle "${2:-2}"
  echo "$id"
}

# Clicks a point of a window (a dialog's button, tab or row), relative to the window.
click_in() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
  settle "${4:-1}"
}

# "Layer properties..." (Alt+Enter) on the legend's chosen layer; prints the dialog's id, found by
# its caption ("Vector: ...", "Raster: ...").
open_layer_properties() {
  xdotool key alt+Return
  await_window "$1" 3
}

# A page of the layer-properties dialog by its tab at the top, given the tab's x (the tabs a layer
# shows differ by its kind: Layer, Section, Renderer, Area, Label, Chart, 3D for the countries).
choose_page() {
  click_in "$1" "$2" "${PAGE_TAB_Y:-25}" 2
}

# Picks a colour in the toolkit's colour dialog, which the colour buttons open: its "HTML:" field
# (Alt+H) takes the colour as #rrggbb, Enter confirms.
pick_colour() {
  await_window '^Select Color$' 1 >/dev/null
  xdotool key alt+h ctrl+a
  xdotool type --delay 40 "$1"
  settle 1
  xdotool key Return
  settle 2
}

# "Add layers..." (Ctrl with the keypad's +) answered with a file: the source chooser (shot as
# CHOOSER_SHOT when given) keeps "from file" and goes on with Enter; the file dialog goes to the
# file's folder first, so that it lists the folder's files under its filter, then takes the file's
# name (its completion list closed with Esc; shot as FILES_SHOT when given) and opens it with Enter.
add_layer_file() {
  xdotool key ctrl+KP_Add
  await_window '^Choose open source$' >/dev/null
  [ -z "${CHOOSER_SHOT:-}" ] || shot "$CHOOSER_SHOT"
  xdotool key Return
  await_window '^Add layer' >/dev/null
  xdotool type --delay 20 "$(dirname "$1")/"
  xdotool key Return
  settle 2
  xdotool type --delay 20 "$(basename "$1")"
  settle 1
  xdotool key Escape
  settle 1
  [ -z "${FILES_SHOT:-}" ] || shot "$FILES_SHOT"
  xdotool key Return
  settle "${2:-6}"
}

# A copy of the sample's disputed borders whose .shp is cut to 60% of its length, in
# $work/tmp/damaged; prints the .shp's path.
damaged_borders_copy() {
  local damaged="$work/tmp/damaged"
  mkdir -p "$damaged"
  cp "$work/data/naturalearth/disputed_borders."* "$damaged/"
  local size
  size="$(stat -c %s "$damaged/disputed_borders.shp")"
  truncate -s $((size * 6 / 10)) "$damaged/disputed_borders.shp"
  echo "$damaged/disputed_borders.shp"
}

# The WKT page of "Coordinate System Setup", opened from the shown map's "Coordinate system..."
# chooser through its geographic system's "..." button.
open_cs_setup_wkt_page() {
  click_on "Coordinate system..."
  await_window '^Coordinate System$' >/dev/null
  click_on btnGEOGCS
  await_window '^Coordinate System Setup$' >/dev/null
  click_on "WKT"
  settle 1
}
