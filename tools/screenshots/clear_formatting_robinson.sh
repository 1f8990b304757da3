# "Clear formatting" on the World map switched to Robinson: the map's system is chosen in the
# coordinate-system chooser (World_Robinson, typed as its code 54030 in the projected list), the
# countries are chosen in the legend, and their formatting is cleared. The countries stay where they
# were, drawn in the program's plain default look; the run fails unless the screen changes at each
# step. Run by scripts/screenshots.sh, which provides $window, shot, settle, xdo, fill_screen,
# click_on and the checks.

source "$root/tools/screenshots/lib/program.sh"
program_fill_screen
choose_chapter "World"
shot world

click_on "Coordinate system..."
chooser="$(await_window '^Coordinate System$')"
click_on "Projected system:"
settle 1
xdotool type --delay 60 "54030"
settle 1
shot chooser
xdotool key Return
settle 8
shot robinson
expect_change world robinson

choose_legend_row "countries"
click_on "Clear formatting"
settle 6
shot cleared
expect_change robinson cleared
