# The feature information window over the sample's world map: select mode chosen in the Tools bar,
# then a click on France, one on Brazil and one in the Atlantic. Run by scripts/screenshots.sh,
# which provides $window, shot, settle, xdo and fill_screen; positions are window-relative on its
# 1600 x 1000 screen (the main window maximised).

fill_screen "$window"
settle 4
shot map

# "Select/Info Mode", the last of the mode buttons in the Tools bar.
xdotool mousemove --window "$window" "${SELECT_MODE_X:-572}" "${SELECT_MODE_Y:-33}" click 1
settle 2

xdotool mousemove --window "$window" "${FRANCE_X:-808}" "${FRANCE_Y:-342}" click 1
settle 4
shot france

xdotool mousemove --window "$window" "${BRAZIL_X:-651}" "${BRAZIL_Y:-510}" click 1
settle 4
shot brazil

xdotool mousemove --window "$window" "${ATLANTIC_X:-711}" "${ATLANTIC_Y:-390}" click 1
settle 4
shot sea
