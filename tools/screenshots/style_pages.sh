# "Layer properties..." (Alt+Enter) on the countries of the sample's "World" map: the Layer page;
# the Section page after "+" with two sections, the second limited to scales from 1:50000000 on;
# Cancel drops them; opened again, the Area page with a new fill colour picked in the colour
# dialog, shown in its button and in the sample beside the pages; then the map and the legend in
# that colour after OK. Run by scripts/screenshots.sh, which provides $window, shot, settle, xdo
# and fill_screen.

source "$root/tools/screenshots/lib/program.sh"
program_fill_screen
choose_chapter "World"
choose_legend_row "countries"
dialog="$(open_layer_properties '^Vector: ')"
choose_page "$dialog" "${TAB_LAYER_X:-38}"
shot layer
choose_page "$dialog" "${TAB_SECTION_X:-101}"
click_in "$dialog" "${SECTION_ADD_X:-518}" "${SECTION_ADD_Y:-408}"
click_in "$dialog" "${SECTION_MIN_SCALE_X:-155}" "${SECTION_MIN_SCALE_Y:-104}"
xdotool key ctrl+a
xdotool type --delay 40 1:50000000
xdotool key Tab
settle 2
shot section
xdotool key Escape
settle 3
dialog="$(open_layer_properties '^Vector: ')"
choose_page "$dialog" "${TAB_AREA_X:-240}"
click_in "$dialog" "${AREA_COLOR_X:-190}" "${AREA_COLOR_Y:-96}"
pick_colour '#4f8fc0'
shot area
xdotool key Return
settle 6
shot map
