# "Layer properties..." (Alt+Enter) on the countries of the sample's "Europe" view: the Label page
# (the countries named from NAME) and the Chart page, then the rendering wizard with the formula NAME
# on its analysis page, unique values given to the areas' colour, and after OK the view with each
# country in its own colour and the legend listing the names. Run by scripts/screenshots.sh, which
# provides $window, shot, settle, xdo and fill_screen.

source "$root/tools/screenshots/lib/program.sh"
program_fill_screen
choose_chapter "Europe"
choose_legend_row "countries"
dialog="$(open_layer_properties '^Vector: ')"
choose_page "$dialog" "${TAB_LABEL_X:-296}"
shot label
choose_page "$dialog" "${TAB_CHART_X:-353}"
shot chart
# The wizard's keys: its Formula (Alt+F), Next (Alt+N), the unique values (Alt+U), the areas (Alt+A)
# and their colour (Alt+C); Enter is Apply.
xdotool key alt+w
await_window '^Rendering Wizard$' >/dev/null
xdotool key alt+f ctrl+a
xdotool type --delay 40 NAME
xdotool key alt+n
settle 3
xdotool key alt+u
settle 1
shot wizard-analysis
xdotool key alt+n
settle 1
xdotool key alt+a alt+c
settle 1
shot wizard-render
xdotool key Return
await_window '^Vector: ' >/dev/null
xdotool key Return
settle 8
shot europe
