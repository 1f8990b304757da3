# "Layer properties..." (Alt+Enter) on the geoid grid of the sample's map "Geoid heights": the Pixel
# page and the Grid page with the sample of the grid beside them, the "Grid Ramp Wizard" with the
# ramp "Terrain" chosen from its list, the Grid page with the zones the wizard made and their
# swatches, and the map after OK. Run by scripts/screenshots.sh, which provides $window, shot,
# settle, xdo and fill_screen.

source "$root/tools/screenshots/lib/program.sh"
program_fill_screen
choose_chapter "${CHAPTER_GEOID_Y:-171}" 8
choose_legend_row "${LEGEND_GRID_Y:-175}"
dialog="$(open_layer_properties '^Raster: ')"
choose_page "$dialog" "${PAGE_PIXEL:-2}"
shot pixel-page
choose_page "$dialog" "${PAGE_GRID:-3}"
shot grid-page
# The wizard's keys: "Select ramp from list" (Alt+S), its Ramps list (Alt+R), where typing the
# name chooses the ramp; Enter is Apply.
xdotool key alt+w
await_window '^Grid Ramp Wizard$' >/dev/null
xdotool key alt+s alt+r
xdotool type --delay 80 Terrain
settle 2
shot wizard
xdotool key Return
await_window '^Raster: ' 3 >/dev/null
shot grid-zones
xdotool key Return
settle 8
shot result
