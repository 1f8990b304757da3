# The sample's map of Europe on a screen of device-pixel ratio 2 (every logical pixel is 2 x 2 of
# the screen's): the whole window, then the map zoomed in twice and a part of it enlarged, where
# coastlines and borders show whether they are drawn at the screen's own resolution.
# environment: QT_SCALE_FACTOR=2
# Run by scripts/screenshots.sh, which provides $window, shot, settle, xdo and fill_screen; positions
# are window-relative in the screen's pixels (the main window maximised).

fill_screen "$window"
settle 4
shot window

# The chapter "Europe", the second row of the table of contents (twice as far down as at ratio 1).
xdotool mousemove --window "$window" "${CHAPTER_X:-150}" "${CHAPTER_EUROPE_Y:-324}" click 1
settle 4
xdotool key KP_Add
settle 4
shot europe
