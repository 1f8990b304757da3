#pragma once

#include <QApplication>


// Drawing and widgets need an application object; a benchmark program has no other. Made on first use,
// offscreen unless a platform is chosen, and never destroyed: among the static destructors at exit it
// would outlive Qt's registry of input devices, which a shown widget fills, and crash on it.
inline void EnsureApplication()
{
  static int argc = 1;
  static char name[] = "carteva_bench";
  static char *argv[] = {name, nullptr};
  [[maybe_unused]] static QApplication *application = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
}
