# The world's countries in EPSG 3035: the view "Europe from space" of the sample collection, whose
# map shows the country outlines over the photograph of the Earth in the equal-area system of Europe.
# Shapes reaching beyond where the system is valid must end at its edge, like the photograph, with
# no straight seams across the map and no country left unfilled. Run by scripts/screenshots.sh,
# which provides $window, shot, settle, click_on and fill_screen; the chapter is found by its caption.

fill_screen "$window"
settle 4
shot world

click_on "Europe from space"
settle 10
shot europe-from-space
expect_change world europe-from-space

# The whole map ("Zoom to extent", the keypad's * key): the world as far as the system reaches.
xdotool key KP_Multiply
settle 8
shot whole-map
expect_change europe-from-space whole-map
