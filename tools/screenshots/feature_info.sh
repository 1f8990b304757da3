# The feature information window over the sample's world map: "Select/Info Mode" chosen in the Map
# tools bar (found by its command's caption), then a click on France, one on Brazil and one in the
# Atlantic. Each place is given by its longitude and latitude, and the program tells where its map
# shows it; the window that the first click opens must come, and each later click must change the
# screen, or the run fails.

fill_screen "$window"
settle 4
shot map

click_on "Select/Info Mode"
settle 2

click_map 2.5 46.5
expect_window "^Information$" >/dev/null
settle 4
shot france
expect_change map france

click_map -51 -10
settle 4
shot brazil
expect_change france brazil

click_map -35 30
settle 4
shot sea
expect_change brazil sea
