# The legend of the World map keeps its rows across a rebuild: made short, the disputed borders'
# "Legend:" row collapsed, the countries selected and the legend scrolled to its end ("before"); then
# the countries switched off, which rebuilds the legend ("after"). The probe names each step in the
# main window's title. Run by scripts/screenshots.sh, which provides $window, shot, settle, xdo and
# fill_screen.
# probe: ui_projectwindow_legend_states_probe
# window: ^Carteva

xdo windowactivate --sync "$window"
xdo search --sync --onlyvisible --name '^Carteva - before' >/dev/null
settle 1
shot before
step_timeout=40 xdo search --sync --onlyvisible --name '^Carteva - after' >/dev/null
settle 1
shot after
