# The country names of the sample collection: the "World" map as the program opens it and the
# "Europe" view chosen in the chapter tree. Run by scripts/screenshots.sh, which provides $window, shot,
# settle, xdo and fill_screen; positions are window-relative on its 1600 x 1000 screen (the main window
# maximised).

fill_screen "$window"
settle 4
shot world

# The chapter tree lies at the left of the project window: "World" on its first row, its chapters
# "Europe" and "South America" below it.
xdotool mousemove --window "$window" "${CHAPTER_EUROPE_X:-64}" "${CHAPTER_EUROPE_Y:-112}" click 1
settle 4
shot europe
