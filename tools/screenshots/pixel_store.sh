# The World map with a shaded-relief pixel store (a grid store written from the sample's geoid grid
# into an SQLite database of a temporary folder) added by "Add layers..." from its ".dudiz"
# connector file and put under the countries. Run by scripts/screenshots.sh, which provides
# $window, shot, settle, xdo and fill_screen.
# probe: ui_projectwindow_pixel_store_probe
# window: ^Carteva

xdo windowactivate --sync "$window"
settle 10
shot world
