# The World map with the countries of the tests' MapServer (started by the probe as the WMS tests
# start it, ended with it by process id) added by "Add layers..." over the shapefile countries. Run
# by scripts/screenshots.sh, which provides $window, shot, settle, xdo and fill_screen.
# probe: ui_projectwindow_web_probe --gtest_filter=*Wms*
# window: ^Carteva

xdo windowactivate --sync "$window"
# The chooser answers itself, then the service's picture comes.
settle 12
shot world
