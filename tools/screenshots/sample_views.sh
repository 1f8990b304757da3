# The sample collection as the program opens it: the "World" map with its named countries, then the
# "Europe" view and the "South America" view, whose own layer configuration fills the countries with the program database's
# hatch picture. Run by scripts/screenshots.sh, which provides $window, shot, settle, xdo and
# fill_screen; positions are window-relative on its 1600 x 1000 screen (the main window maximised).

fill_screen "$window"
settle 4
shot world

# The chapter tree lies at the left of the project window, under its header: "World" on its first row, its chapters
# "Europe" and "South America" below it.
xdotool mousemove --window "$window" "${CHAPTER_EUROPE_X:-80}" "${CHAPTER_EUROPE_Y:-140}" click 1
settle 4
shot europe

xdotool mousemove --window "$window" "${CHAPTER_SOUTH_AMERICA_X:-80}" "${CHAPTER_SOUTH_AMERICA_Y:-160}" click 1
settle 4
shot south-america
