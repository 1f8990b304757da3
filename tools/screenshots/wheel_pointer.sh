# The mouse wheel and the pointer read-out on the sample's world map, from its whole-world view:
# the pointer stands where the map shows Paris, the status bar reads its degrees (two decimals at
# this scale), then six wheel notches zoom in about the pointer (Paris stays under it) and the
# read-out still names Paris with more decimals; six notches out bring the whole world back. Run by
# scripts/screenshots.sh, which provides $window, shot, settle, xdo, map_place and the checks; the
# chapter and the place are found in the running program, and each step must change the screen.

source "$root/tools/screenshots/lib/program.sh"
program_fill_screen
# A little lower than the screen, so that the status bar with the read-out stays in the picture
# below the window's frame.
xdo windowsize "$window" 1600 960
settle 2
choose_chapter "World"

read -r paris_x paris_y <<<"$(map_place 2.35 48.86)"
xdo mousemove "$paris_x" "$paris_y"
settle 2
shot whole-world
for notch in 1 2 3 4 5 6; do
  xdo mousemove "$paris_x" "$paris_y" click 4
  settle 2
done
# A small move away and back lets the read-out follow the new scale; each move settles on its own,
# as the window system folds moves that come together into the last one, which changes nothing.
xdo mousemove "$((paris_x + 1))" "$paris_y"
settle 1
xdo mousemove "$paris_x" "$paris_y"
settle 3
shot zoomed-in
expect_change whole-world zoomed-in
# The place under the pointer is still Paris: the map shows it where the pointer is, within a pixel.
read -r now_x now_y <<<"$(map_place 2.35 48.86)"
if [ "$((now_x - paris_x))" -lt -1 ] || [ "$((now_x - paris_x))" -gt 1 ] ||
   [ "$((now_y - paris_y))" -lt -1 ] || [ "$((now_y - paris_y))" -gt 1 ]; then
  echo "$0: after six notches Paris is at $now_x $now_y, the pointer at $paris_x $paris_y" >&2
  exit 1
fi
for notch in 1 2 3 4 5 6; do
  xdo mousemove "$paris_x" "$paris_y" click 5
  settle 2
done
settle 2
shot zoomed-out
expect_change zoomed-in zoomed-out
