# "Add layers..." with a damaged shapefile: a copy of the sample's disputed borders whose .shp is
# cut to 60% of its length is added to the "World" map reduced to the countries (in the run's copy of
# the program database). What could be read is drawn, and the notice above the map names the layer
# as incomplete; the run fails unless the notice shows. Run by scripts/screenshots.sh, which provides
# $window, $work, shot, settle, xdo, fill_screen, click_on and the checks.
# database: lib/world_countries_only.sql

source "$root/tools/screenshots/lib/program.sh"
damaged_shp="$(damaged_borders_copy)"

program_fill_screen
choose_chapter "World"
shot countries
add_layer_file "$damaged_shp"
place_of find lblLayerOpenNotice >/dev/null
shot added
expect_change countries added
