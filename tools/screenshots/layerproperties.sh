# The layer-properties dialog on the sample countries, opened by its probe through the legend: the
# Layer page, then the Section page after Add with a scale range on the second section, then the
# Area page with a new fill colour, the Renderer page, the Line page of the disputed borders and the
# Marker page of a point layer.
# Run by scripts/screenshots.sh, which provides $window, shot, settle, xdo and fill_screen.
# probe: ui_layerproperties_probe
# window: ^Vector: 

xdo windowactivate --sync "$window"
settle 2
shot layer
xdotool key Escape
settle 3
xdo search --sync --onlyvisible --name '^Vector: ' >/dev/null
settle 2
shot section
for page in area renderer line marker; do
  xdotool key Escape
  settle 3
  xdo search --sync --onlyvisible --name '^Vector: ' >/dev/null
  settle 2
  shot "$page"
done
