# The sample map "Earth": the photograph of the Earth under the country outlines, a coast seen close,
# the picture switched off in the legend, and the view "Europe from space" in an equal-area system.
# Run by scripts/screenshots.sh, which provides $window, shot, settle, xdo, click_on,
# click_check_of, map_place, fill_screen and the checks; chapters, the legend row and the coast are
# found in the running program, and each step must change the screen.

fill_screen "$window"
settle 4
shot world

click_on "Earth from space"
settle 6
shot earth
expect_change world earth

# Close on the coast of West Africa (Dakar): the wheel zooms in about the pointer.
place="$(map_place -17.4 14.7)"
# shellcheck disable=SC2086
xdo mousemove $place
for _ in 1 2 3 4 5 6; do
  xdotool click 4
  settle 1
done
settle 4
shot coast
expect_change earth coast

click_on "Europe from space"
settle 8
shot europe-from-space
expect_change coast europe-from-space

# Back on the map, the picture switched off by its box in the legend.
click_on "Earth from space"
settle 6
shot earth-again
click_check_of "${EARTH_LAYER_CAPTION:-earth}"
settle 6
shot earth-picture-off
expect_change earth-again earth-picture-off
