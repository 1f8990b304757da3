#pragma once

#include <QStringList>

class QProcessEnvironment;

// The program from start to end: the application object, the start-up values and the
// application helper, one instance per user, the SQLite engine check, the switches, the splash
// window, the database key from the resources, the main window and its message loop, then the
// shut-down in a fixed order. Every failure on the way is shown and logged and ends the program.
// Gives the process's exit code: 0 after a normal close, 1 when the start failed (nothing could be
// opened, the engine is missing, there is no display to show windows on).
int CartevaMain(int argc, char **argv);

// Whether the arguments ask for the switch list: "?", "H" or "Help" after "/" or "-", or "--help",
// in any letter case.
bool HelpAsked(const QStringList &arguments);

// Whether windows can be shown: a display (X11 or Wayland), or a platform named by
// QT_QPA_PLATFORM or Qt's "-platform" switch. Without one the program writes NeedsADisplayText
// to standard error and ends with 1.
bool HasDisplayPlatform(const QStringList &arguments, const QProcessEnvironment &environment);
extern const char *const NeedsADisplayText;

// The splash window of start-up, unless the arguments hold the switch NAS or NoAboutForm. False
// when showing it failed (shown and logged; the window is gone).
bool ShowStartupSplashUnlessSwitchedOff(const QStringList &arguments);

// The switch list shown for "/H", "-h" or "/Help" (any letter case).
extern const char *const CommandLineSwitchesHelpText;
