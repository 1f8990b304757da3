# Panning the sample's map of Europe, zoomed in twice: "Pan mode" chosen in the Tools bar, the map
# dragged by 240 x 120 pixels from where it shows Germany and shot while the mouse key is still down
# (the drawn picture moves with the pointer, the part that comes into view shows the background),
# then after the release (all of it drawn). Run by scripts/screenshots.sh, which provides $window,
# shot, settle, xdo, click_on, map_place and fill_screen; the chapter, the command and the place
# are found in the running program, and each step must change the screen.

fill_screen "$window"
settle 4
# Closer, so that the map can move every way: the keys reach the project window once a click on the
# chapter "Europe" gave it the focus.
click_on "Europe"
settle 3
xdotool key KP_Add
settle 3
xdotool key KP_Add
settle 4
shot before

click_on "Pan mode"
settle 2

read -r start_x start_y <<<"$(map_place 10 51)"
xdo mousemove "$start_x" "$start_y" mousedown 1
settle 1
for step in 1 2 3 4 5 6 7 8; do
  xdo mousemove "$((start_x - 30 * step))" "$((start_y - 15 * step))"
  sleep 0.2
done
settle 1
shot during-drag
expect_change before during-drag
xdo mouseup 1
settle 4
shot after-release
expect_change during-drag after-release
