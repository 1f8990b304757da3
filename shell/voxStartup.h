#pragma once

#include <QStringList>

// The program from start to end: the application object, the start-up values and the
// application helper, one instance per user, the SQLite engine check, the switches, the splash
// window, the database key from the resources, the main window and its message loop, then the
// shut-down in a fixed order. Every failure on the way is shown and logged and ends the program.
// Gives the process's exit code.
int CartevaMain(int argc, char **argv);

// The splash window of start-up, unless the arguments hold the switch NAS or NoAboutForm. False
// when showing it failed (shown and logged; the window is gone).
bool ShowStartupSplashUnlessSwitchedOff(const QStringList &arguments);

// The switch list shown for "/H", "-h" or "/Help" (any letter case).
extern const char *const CommandLineSwitchesHelpText;
