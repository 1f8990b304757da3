# The sample's "World" map with a shaded-relief pixel store under the countries: the store (a grid
# store of the sample's geoid grid, written into the run's temporary folder by relief_store) is
# added with "Add layers..." from its ".dudiz" connector file and moved under the countries and the
# disputed borders with Alt+Down on its legend row, which reads the connector file's name. Run by
# scripts/screenshots.sh, which provides $window, $work, $build_dir, shot, settle, xdo and fill_screen.
# build: relief_store

source "$root/tools/screenshots/lib/program.sh"
relief="$("$build_dir/relief_store" "$work/data/geoid/egm96.grd" "$work/bin/voxDB.so" "$work/tmp")"
program_fill_screen
choose_chapter "World"
FILES_SHOT=file-dialog add_layer_file "$relief" 10
shot added
# The new layer heads the legend; two moves down put it under both vector layers.
choose_legend_row "$(basename "$relief")"
xdotool key alt+Down
settle 3
xdotool key alt+Down
settle 8
shot world
