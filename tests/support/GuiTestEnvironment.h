#pragma once

#include <QByteArray>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

// One offscreen QGuiApplication for a test program that draws (fonts and painters need one). A test
// program registers it once:
//
//   [[maybe_unused]] ::testing::Environment *const environment =
//       ::testing::AddGlobalTestEnvironment(new GuiTestEnvironment("test_gis_render"));
//
// Programs that hold process-wide drawing objects free them in the shut-down hook, while the
// application still stands.
class GuiTestEnvironment : public ::testing::Environment
{
public:
  explicit GuiTestEnvironment(const char *programName, std::function<void()> beforeApplicationEnds = {})
      : FName(programName), FBeforeApplicationEnds(std::move(beforeApplicationEnds))
  {
  }

  void SetUp() override
  {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
    FArgv[0] = FName.data();
    FApplication = std::make_unique<QGuiApplication>(FArgc, FArgv);
  }

  void TearDown() override
  {
    if (FBeforeApplicationEnds)
      FBeforeApplicationEnds();
    FApplication.reset();
  }

private:
  QByteArray FName;
  std::function<void()> FBeforeApplicationEnds;
  int FArgc = 1;
  char *FArgv[2] = {nullptr, nullptr};
  std::unique_ptr<QGuiApplication> FApplication;
};
