# "Add layers..." on the sample's "World" map reduced to the countries (in the run's copy of the
# program database): the source chooser offering a file and a web service, the file dialog with the
# layer kinds' filter and disputed_borders.shp typed in, and the map with the borders drawn over the
# countries and their row in the legend. Run by scripts/screenshots.sh, which provides $window,
# shot, settle, xdo and fill_screen.
# database: lib/world_countries_only.sql

source "$root/tools/screenshots/lib/program.sh"
program_fill_screen
choose_chapter "World"
shot countries
CHOOSER_SHOT=chooser FILES_SHOT=file-dialog add_layer_file data/naturalearth/disputed_borders.shp
shot added
