# The map "Geoid" of the sample collection: the EGM96 geoid grid coloured by altitude zones under the
# countries' outlines, with one legend row per labelled zone; then the same map with the grid
# switched off in the legend. The chapter and the grid's row are found by their captions in the
# running program. Run by scripts/screenshots.sh, which provides $window, shot, settle, click_on and
# the checks.

fill_screen "$window"
settle 4
shot world

click_on "Geoid heights"
settle 6
shot geoid
expect_change world geoid

click_check_of "geoid"
settle 4
shot geoid-grid-off
expect_change geoid geoid-grid-off
