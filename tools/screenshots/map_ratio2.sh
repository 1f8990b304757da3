# The sample's map of Europe on a screen of device-pixel ratio 2 (every logical pixel is 2 x 2 of
# the screen's): the whole window, then the map zoomed in, where coastlines and borders show that
# they are drawn at the screen's own resolution (smooth, not in steps of two screen pixels).
# environment: QT_SCALE_FACTOR=2
# Run by scripts/screenshots.sh, which provides $window, shot, settle, fill_screen, click_on and the checks; the
# chapter is found by its caption in the running program.

fill_screen "$window"
settle 4
shot window

click_on "Europe"
settle 4
xdotool key KP_Add
settle 4
shot europe
expect_change window europe
