# "Add layers of projects..." with a project file one of whose layers is missing: the project names
# a lakes layer whose file is not there and the sample's disputed borders, and is added to the
# "World" map reduced to the countries (in the run's copy of the program database). The borders are
# drawn over the countries, and the notice above the map names the lakes layer with its file and
# "file not found" and the log file; the run fails unless the notice shows and the log names the
# lakes layer with its file. Run by scripts/screenshots.sh, which
# provides $window, $work, shot, settle, xdo, fill_screen, click_on and the checks.
# database: lib/world_countries_only.sql

source "$root/tools/screenshots/lib/program.sh"
projects="$work/tmp/projects"
mkdir -p "$projects"
printf '[VarovEDE]\r\n[VarovEDE Layer1]\r\nName=lakes\r\nPath=%s\r\n[VarovEDE Layer2]\r\nName=borders\r\nPath=%s\r\n' \
  "$projects/lakes/lakes.shp" "$(readlink -f "$work/data")/naturalearth/disputed_borders.shp" >"$projects/borders.dezed"

program_fill_screen
choose_chapter "World"
shot countries
click_on "Add layers of projects..."
await_window '^Add layers from projects' >/dev/null
xdotool type --delay 20 "$projects/"
xdotool key Return
settle 2
xdotool type --delay 20 "borders.dezed"
settle 1
xdotool key Escape
settle 1
shot file-dialog
xdotool key Return
settle 6
place_of find lblLayerOpenNotice >/dev/null
shot added
expect_change countries added
# The log says which layer of which project failed, not only the file.
log_file="$HOME/.local/share/carteva/carteva.log"
if ! grep -F "layer \"lakes\" ($projects/lakes/lakes.shp) of project" "$log_file" >/dev/null; then
  echo "$0: the log does not name the lakes layer with its file" >&2
  exit 1
fi
grep -F "layer \"lakes\"" "$log_file" | tail -n 1
