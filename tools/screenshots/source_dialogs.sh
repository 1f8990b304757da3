# The extent dialog on Germany within the world in degrees, then the target chooser offering a file
# and an SQL server, then one offering a web service as well. Run by scripts/screenshots.sh, which
# provides $window, shot, settle, xdo and fill_screen.
# probe: services_dialogs_probe extent target:file,sql target:file,sql,web
# window: ^Set 2D extent$

# Closes the dialog with Esc and waits for the next one, by its title.
next_source_dialog() {
  xdotool key Escape
  settle 1
  xdo search --sync --onlyvisible --name "$1" >/dev/null
  settle 2
}

xdo windowactivate --sync "$window"
settle 2
shot extent
next_source_dialog '^Choose open source$'
shot target-two
next_source_dialog '^Choose open source$'
shot target-three
