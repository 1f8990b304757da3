# The SQL project store's save dialog listing two stored projects of an SQLite file, then the
# connection editor on a connection string with a password, which it shows masked. Run by
# scripts/screenshots.sh, which provides $window, shot, settle, xdo and fill_screen.
# probe: services_dialogs_probe saveproject connectioneditor
# window: ^Save project file as\.\.\.$

xdo windowactivate --sync "$window"
settle 2
shot save
xdotool key Escape
settle 1
xdo search --sync --onlyvisible --name '^Edit connection string$' >/dev/null
settle 2
shot editor
