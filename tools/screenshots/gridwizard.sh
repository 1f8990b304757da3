# "Layer properties..." (Alt+Enter) on the geoid grid of the sample's map "Geoid heights": the Grid
# page (a grid has no Pixel page) with the sample of the grid beside it, the "Grid Ramp Wizard" with
# its list of named ramps open and "Terrain" chosen, the Grid page with the zones the wizard made
# and their swatches, and the map after OK; then the Pixel page of the picture of the map "Earth".
# Run by scripts/screenshots.sh, which provides $window, shot, settle, xdo and fill_screen.

source "$root/tools/screenshots/lib/program.sh"
program_fill_screen
choose_chapter "Geoid heights" 8
choose_legend_row "geoid"
dialog="$(open_layer_properties '^Raster: ')"
choose_page "$dialog" "${TAB_GRID_X:-161}"
shot grid-page
# The wizard's "Select ramp from list" (Alt+S); a click opens its list of ramps, where typing the
# name chooses the ramp and Enter takes it.
xdotool key alt+w
wizard="$(await_window '^Grid Ramp Wizard$')"
xdotool key alt+s
settle 1
click_in "$wizard" "${RAMPS_X:-262}" "${RAMPS_Y:-247}"
xdotool type --delay 80 Terrain
settle 1
shot ramps
xdotool key Return
settle 1
shot wizard
click_in "$wizard" "${WIZARD_APPLY_X:-247}" "${WIZARD_APPLY_Y:-275}" 3
await_window '^Raster: ' >/dev/null
shot grid-zones
xdotool key Return
settle 8
shot result

choose_chapter "Earth from space" 8
shot earth
choose_legend_row "earth"
open_layer_properties '^Raster: ' >/dev/null
shot pixel-page
