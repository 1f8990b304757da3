# The sample collection as the program opens it: the "World" map with its named countries, then the
# "Europe" view and the "South America" view, whose own layer configuration fills the countries with the program database's
# hatch picture. Run by scripts/screenshots.sh, which provides $window, shot, settle, click_on and the
# checks; each chapter is found by its caption in the running program, and a view that does not
# change the picture fails the run.

fill_screen "$window"
settle 4
shot world

click_on "Europe"
settle 4
shot europe
expect_change world europe

click_on "South America"
settle 4
shot south-america
expect_change europe south-america
