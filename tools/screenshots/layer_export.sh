# The export of the World map's countries as the legend's selected layer: "Choose save target"
# (file or SQL server), cancelled, then the file export's save dialog with the vector kinds and the
# proposed name "countries.shp", cancelled too (the title then names both results, 2 and 2). No
# command of the program calls the export yet, so the probe calls it. Run by scripts/screenshots.sh,
# which provides $window, shot, settle and xdo.
# probe: ui_projectwindow_layer_export_probe
# window: ^Carteva

chooser="$(xdo search --sync --onlyvisible --name '^Choose save target$' | head -n 1)"
xdo windowactivate --sync "$chooser"
settle 1
shot choose_target
xdo key --window "$chooser" Escape
dialog="$(xdo search --sync --onlyvisible --name '^Export layer$' | head -n 1)"
xdo windowactivate --sync "$dialog"
settle 1
shot save_dialog
xdo key --window "$dialog" Escape
xdo search --sync --onlyvisible --name 'save dialog gave' >/dev/null
settle 1
shot cancelled
