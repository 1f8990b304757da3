# A damaged shapefile added with "Add layers..." while the view "Europe" is shown, followed through
# chapter switches: after "Earth from space" and back to "Europe" the notice above the map still holds one line
# for the layer, naming it by the caption the legend shows (its file's name), the view as a view of
# its map, and the log file. Run by scripts/screenshots.sh, which provides $window, $work, shot,
# settle, xdo, fill_screen, click_on and the checks.

source "$root/tools/screenshots/lib/program.sh"
damaged_shp="$(damaged_borders_copy)"

program_fill_screen
choose_chapter "Europe"
add_layer_file "$damaged_shp"
place_of find lblLayerOpenNotice >/dev/null
shot added
choose_chapter "Earth from space"
shot earth
choose_chapter "Europe" 8
place_of find lblLayerOpenNotice >/dev/null
shot back-in-europe
