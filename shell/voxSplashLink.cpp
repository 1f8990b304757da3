#include "shell/voxSplashLink.h"

// TODO(splash): these are the points where the splash and about window plug in. Until it does,
// start-up runs as with the switch NAS and the about command shows nothing.

bool SplashWindowExists()
{
  // TODO(splash): whether the splash/about window variable is set.
  return false;
}

bool ShowStartupSplash()
{
  // TODO(splash): create TvoxAboutForm, load its pictures and version texts, read the splash
  // options from the resources into SplashFadeIn/SplashFadeOut (guarded: "Can't open project,
  // because an exception occurred. Please see the event log!" / "Can't open project, because an
  // exception occurred: " + message, then close it at once and give false), and show it.
  return true;
}

void CloseSplash(bool)
{
  // TODO(splash): fade-out close (speed 1) when asked and SplashFadeOut is set, else at once.
}

bool ShowAboutWindow()
{
  // TODO(splash): the about window with "Press ESC to close...", modal; "Can't show 'About'.
  // Please see the event log!" / "Can't show 'About', because an exception occurred: " + message.
  return false;
}
