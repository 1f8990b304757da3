# A start on a program database whose only project's text is damaged: the box that names the
# project as unreadable, and then the one that ends the start, show over a main window that is
# drawn (no black, unpainted area behind them). Run by scripts/screenshots.sh, which provides
# $window, shot, settle, xdo and the checks.
# database: lib/damaged_project.sql

settle 3
shot first-box
xdotool key Return
settle 3
shot second-box
