# The layer-properties dialog on the sample countries, opened by its probe through the legend: the
# Layer page, then the Section page after Add with a scale range on the second section.
# Run by scripts/screenshots.sh, which provides $window, shot and settle.
# probe: ui_layerproperties_probe
# window: ^Vector: 

xdotool windowactivate --sync "$window" 2>/dev/null || true
settle 2
shot layer
xdotool key Escape
settle 3
timeout 20 xdotool search --sync --onlyvisible --name '^Vector: ' >/dev/null
settle 2
shot section
