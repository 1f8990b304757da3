# The export of the World map's countries as the legend's selected layer: "Choose save target"
# (file or SQL server), then the export's save dialog with the vector kinds and the proposed name
# "countries.shp". No command of the program calls the export yet, so the probe calls it. Run by
# scripts/screenshots.sh, which provides $window, shot, settle and xdo.
# probe: ui_projectwindow_layer_export_probe
# window: ^Carteva

chooser="$(xdo search --sync --onlyvisible --name '^Choose save target$' | head -n 1)"
xdo windowactivate --sync "$chooser"
settle 1
shot choose_target
# "into file" is the first option and preselected: confirm it.
xdo key --window "$chooser" Return
dialog="$(xdo search --sync --onlyvisible --name '^Export layer$' | head -n 1)"
xdo windowactivate --sync "$dialog"
settle 1
shot save_dialog
xdo key --window "$dialog" Escape
settle 1
shot cancelled
