# "Add layers..." from the SQL layer stores on the sample's World map: the store's dialog listing
# the vector layer, the image store and the grid store that the kernel's writers made in an SQLite
# file (each with its kind), then the map with the stored countries added (the shapefile's countries
# switched off). Run by scripts/screenshots.sh, which provides $window, shot, settle, xdo and
# fill_screen.
# probe: ui_projectwindow_web_probe --gtest_filter=*SQLStoreCountries*
# window: ^Carteva

xdo search --sync --onlyvisible --name '^Add layer\.\.\.$' >/dev/null
settle 3
shot dialog
# The probe confirms the countries after eight seconds.
xdo search --sync --onlyvisible --name '^Carteva' >/dev/null
settle 12
shot map
