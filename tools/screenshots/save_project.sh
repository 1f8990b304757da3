# "Save project file as..." proposing the project's name "atlas" (shown with the project extension),
# with the filter of project files. Run by scripts/screenshots.sh, which provides $window, shot,
# settle and xdo.
# probe: services_dialogs_probe savefile:atlas
# window: ^Save project file as\.\.\.$

xdo windowactivate --sync "$window"
settle 2
shot dialog
