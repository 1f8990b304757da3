# A layer switched on and off on the "World" map and seen in its view "Europe": unticked on the map,
# the countries are unticked in the view the first time it is chosen; ticked again on the map, the
# view keeps its own state (still unticked), as the help says. Run by scripts/screenshots.sh, which
# provides $window, shot, settle, xdo, fill_screen, click_on, click_check_of and the checks.

source "$root/tools/screenshots/lib/program.sh"
program_fill_screen
choose_chapter "World"
shot world
click_check_of "countries"
settle 3
shot world-unticked
expect_change world world-unticked
choose_chapter "Europe"
shot europe-first-visit
choose_chapter "World"
click_check_of "countries"
settle 3
shot world-ticked
expect_change world-unticked world-ticked
choose_chapter "Europe"
shot europe-keeps-its-own
