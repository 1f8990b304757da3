# The grid ramp wizard on the sample collection's EGM96 geoid grid (the grid of the map "Geoid"),
# opened by its probe through the legend's layer-properties dialog: the wizard with the ramp
# "Terrain" chosen from the list, then the dialog's Grid page with the zones the wizard made and
# their swatches, then the geoid under the countries' outlines after OK, beside the legend.
# Run by scripts/screenshots.sh, which provides $window, shot, settle, xdo and fill_screen.
# probe: ui_gridwizard_probe
# window: ^Raster: 

settle 1
wizard="$(xdo search --sync --onlyvisible --name '^Grid Ramp Wizard$' | head -n 1)"
xdo windowactivate --sync "$wizard"
settle 1
shot wizard
# F9 makes the probe press Apply; the dialog then shows the new zones.
xdotool key F9
settle 3
xdo search --sync --onlyvisible --name '^Raster: ' >/dev/null
settle 2
shot grid-page
xdotool key Return
settle 3
result="$(xdo search --sync --onlyvisible --name '^Grid wizard result$' | head -n 1)"
fill_screen "$result"
settle 3
shot result
