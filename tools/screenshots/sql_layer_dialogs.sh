# The open dialog of the SQL layer stores ("Add layer...") listing the vector layer, the image store
# and the grid store that the kernel's writers made in an SQLite file, each with its kind, under
# the kind filter set to "all". Run by scripts/screenshots.sh, which provides $window, shot,
# settle, xdo and fill_screen.
# probe: services_dialogs_probe openlayer
# window: ^Add layer\.\.\.$

xdo windowactivate --sync "$window"
settle 2
shot open
