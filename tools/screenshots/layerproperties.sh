# The layer-properties dialog on the sample countries, opened by its probe through the legend: the
# Layer page, then the Section page after Add with a scale range on the second section, then the
# Area page with a new fill colour, the Renderer page, the Line page of the disputed borders, the
# Marker page of a point layer, the Label page naming the countries and the Chart page; then the
# rendering wizard's analysis of the country names over the Europe view, and the countries on that
# view after the wizard gave each name its own colour, with the legend listing the names.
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
for page in area renderer line marker label chart; do
  xdotool key Escape
  settle 3
  xdo search --sync --onlyvisible --name '^Vector: ' >/dev/null
  settle 2
  shot "$page"
done
xdotool key Escape
settle 3
wizard="$(xdo search --sync --onlyvisible --name '^Rendering Wizard$' | head -n 1)"
xdo windowactivate --sync "$wizard"
settle 2
shot wizard-analysis
xdotool key Escape
settle 2
xdotool key Escape
settle 3
result="$(xdo search --sync --onlyvisible --name '^Wizard result$' | head -n 1)"
fill_screen "$result"
settle 3
shot wizard-result
