#pragma once

#include <QApplication>

#include <memory>

// Drawing and widgets need an application object; a benchmark program has no other. Made on first use,
// offscreen unless a platform is chosen.
inline void EnsureApplication()
{
  static int argc = 1;
  static char name[] = "carteva_bench";
  static char *argv[] = {name, nullptr};
  static std::unique_ptr<QApplication> application = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QApplication>(argc, argv);
  }();
}
