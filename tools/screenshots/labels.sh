# The country names of the sample collection: the "World" map as the program opens it and the
# "Europe" view chosen in the chapter tree. Run by scripts/screenshots.sh, which provides $window,
# shot, settle, click_on and the checks; the chapter is found by its caption in the running program.

fill_screen "$window"
settle 4
shot world

click_on "Europe"
settle 4
shot europe
expect_change world europe
