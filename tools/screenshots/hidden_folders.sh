# The file dialog of "Add layers..." over a home folder that holds the hidden folders a desktop
# keeps (".cache", ".local"), a hidden shapefile and a folder of maps: the hidden folders are not
# listed, the hidden file is. Run by scripts/screenshots.sh, which provides $window, shot, settle,
# xdo, fill_screen, click_on and the checks.

source "$root/tools/screenshots/lib/program.sh"
mkdir -p "$HOME/.cache" "$HOME/.local" "$HOME/maps"
cp "$work/data/naturalearth/countries.shp" "$HOME/.countries.shp"
cp "$work/data/naturalearth/countries.shp" "$HOME/countries.shp"

program_fill_screen
choose_chapter "World"
xdotool key ctrl+KP_Add
await_window '^Choose open source$' >/dev/null
xdotool key Return
await_window '^Add layer' >/dev/null
xdotool type --delay 20 "$HOME/"
xdotool key Return
settle 3
shot dialog
xdotool key Escape
settle 1
