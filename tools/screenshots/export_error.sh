# "Export data" of the sample's countries into a file that cannot be written (its folder's place is
# taken by a file): the box names the file with the reason. Run by
# scripts/screenshots.sh, which provides $window, shot, settle, xdo, click_on, fill_screen and the
# checks.

source "$root/tools/screenshots/lib/program.sh"
echo "not a folder" >"$HOME/blocker"
program_fill_screen
choose_chapter "World"
click_on "countries"
settle 4
click_on "Export data"
await_window '^Export data' >/dev/null
xdotool key ctrl+a
xdotool type --delay 40 "$HOME/blocker/countries.csv"
settle 2
xdotool key Return
expect_window '^Error$' >/dev/null
settle 2
shot box
