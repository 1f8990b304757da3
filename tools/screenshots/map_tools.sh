# The Tools bar with a project window's "Map tools" commands: on the full 1600 x 1000 screen and on a
# main window of 1280 x 800, where every command must stay in sight (images, the names as tool tips)
# without the bar's overflow button. Run by scripts/screenshots.sh, which provides $window, shot,
# settle, xdo, place_of and fill_screen.

fill_screen "$window"
settle 4
shot tools-1600

# A window of 1280 x 800 at the top left of the screen, as a maximised one on a screen of that size.
xdo windowmove "$window" 0 0
xdo windowsize "$window" 1280 800
settle 4
shot tools-1280
expect_change tools-1600 tools-1280

# Pointing at a button ("Pan mode", found where the narrower bar shows it) names its command.
place="$(place_of find "Pan mode")"
# shellcheck disable=SC2086
xdo mousemove $place
settle 3
shot tools-1280-hint
expect_change tools-1280 tools-1280-hint
