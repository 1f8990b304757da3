# The feature information window over the sample's world map: "Select/Info Mode" chosen in the Map
# tools bar (found by its command's caption), then a click on France, one on Brazil and one in the
# Atlantic. The map's places are window-relative on the script's 1600 x 1000 screen (the main window
# maximised); the window that the first click opens must come, or the run fails.

fill_screen "$window"
settle 4
shot map

click_on "Select/Info Mode"
settle 2

xdotool mousemove --window "$window" "${FRANCE_X:-808}" "${FRANCE_Y:-342}" click 1
expect_window "^Information$" >/dev/null
settle 4
shot france

xdotool mousemove --window "$window" "${BRAZIL_X:-651}" "${BRAZIL_Y:-510}" click 1
settle 4
shot brazil
expect_change france brazil

xdotool mousemove --window "$window" "${ATLANTIC_X:-711}" "${ATLANTIC_Y:-390}" click 1
settle 4
shot sea
expect_change brazil sea
