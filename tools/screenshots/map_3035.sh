# The world's countries in EPSG 3035: the view "Europe from space" of the sample collection, whose
# map shows the country outlines over the photograph of the Earth in the equal-area system of Europe.
# Shapes reaching beyond where the system is valid must end at its edge, like the photograph, with
# no straight seams across the map and no country left unfilled. Run by scripts/screenshots.sh,
# which provides $window, shot, settle, xdo and fill_screen; positions are window-relative on its
# 1600 x 1000 screen (the main window maximised).

fill_screen "$window"
settle 4

# The chapter "Europe from space", the last row of the table of contents.
xdotool mousemove --window "$window" "${CHAPTER_X:-90}" "${CHAPTER_EUROPE_SPACE_Y:-219}" click 1
settle 10
shot europe-from-space

# The whole map ("Zoom to extent", the keypad's * key): the world as far as the system reaches.
xdotool key KP_Multiply
settle 8
shot whole-map
