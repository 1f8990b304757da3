# The World map in web Mercator with MapServer's tiles (the tests' MapServer behind lighttpd, started
# by the probe as the web-tile tests start it, ended with it by process id) added by "Add layers..."
# under the shapefile countries. Run by scripts/screenshots.sh, which provides $window, shot, settle,
# xdo, click_check_of and fill_screen.
# probe: ui_projectwindow_web_probe --gtest_filter=*WebTiles*
# window: ^Carteva

xdo windowactivate --sync "$window"
# The chooser answers itself, then the tiles come, one download each.
settle 20
shot world
# The countries switched off in the legend (their row's check box, found in the running probe):
# the tiles alone under the disputed borders.
click_check_of "countries"
settle 10
shot tiles
expect_change world tiles
