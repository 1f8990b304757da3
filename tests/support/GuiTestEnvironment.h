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
// A program adds what needs the application (fonts of its own) in the start hook, and frees its
// process-wide drawing objects in the shut-down hook, while the application still stands.
class GuiTestEnvironment : public ::testing::Environment
{
public:
  explicit GuiTestEnvironment(const char *programName, std::function<void()> afterApplication = {},
                              std::function<void()> beforeApplicationEnds = {})
      : FName(programName), FAfterApplication(std::move(afterApplication)),
        FBeforeApplicationEnds(std::move(beforeApplicationEnds))
  {
  }

  void SetUp() override
  {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
    FArgv[0] = FName.data();
    FApplication = std::make_unique<QGuiApplication>(FArgc, FArgv);
    if (FAfterApplication)
      FAfterApplication();
  }

  void TearDown() override
  {
    if (FBeforeApplicationEnds)
      FBeforeApplicationEnds();
    FApplication.reset();
  }

private:
  QByteArray FName;
  std::function<void()> FAfterApplication;
  std::function<void()> FBeforeApplicationEnds;
  int FArgc = 1;
  char *FArgv[2] = {nullptr, nullptr};
  std::unique_ptr<QGuiApplication> FApplication;
};
