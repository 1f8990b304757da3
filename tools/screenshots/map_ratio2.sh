# The sample's map of Europe on a screen of device-pixel ratio 2 (every logical pixel is 2 x 2 of
# the screen's): the whole window, then the map zoomed in twice and a part of it enlarged, where
# coastlines and borders show whether they are drawn at the screen's own resolution.
# environment: QT_SCALE_FACTOR=2
# Run by scripts/screenshots.sh, which provides $window, shot, settle, click_on and fill_screen; the
# program tells where the chapter is, in the screen's pixels.

fill_screen "$window"
settle 4
shot window

click_on "Europe"
settle 4
xdotool key KP_Add
settle 4
shot europe
expect_change window europe
