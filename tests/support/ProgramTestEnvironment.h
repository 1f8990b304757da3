#pragma once

#include "app/voxAppHelper.h"
#include "app/voxApplication.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// The process set-up of a test program that runs the program's windows: its own data, config
// and runtime folders, so that no test writes into the user's folders or meets another test's
// log file or instance socket, and one application object for the widgets. A test program adds
// what it needs more through the two hooks.
class ProgramTestEnvironment : public ::testing::Environment
{
public:
  explicit ProgramTestEnvironment(const char *programName) : FName(programName) {}

  void SetUp() override
  {
    FFolders = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(FFolders->isValid());
    const QByteArray root = FFolders->path().toLocal8Bit();
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_RUNTIME_DIR", root); // made private to the user by QTemporaryDir
    BeforeApplication(FFolders->path());
    FArgv[0] = FName.data();
    FApplication = std::make_unique<TvoxApplication>(FArgc, FArgv);
  }

  void TearDown() override
  {
    // As the program ends: the helper (made by a test that reports through it) goes first.
    FreeAppHelper();
    BeforeApplicationEnds();
    FApplication.reset();
    AfterApplicationEnded();
    FFolders.reset();
  }

protected:
  // Runs once the folders are set, before the application object is made.
  virtual void BeforeApplication(const QString &root) { (void)root; }
  // Runs after the helper is freed, while the application object still stands.
  virtual void BeforeApplicationEnds() {}
  // Runs once the application object is gone, before the folders are removed.
  virtual void AfterApplicationEnded() {}

private:
  QByteArray FName;
  int FArgc = 1;
  char *FArgv[2] = {nullptr, nullptr};
  std::unique_ptr<QTemporaryDir> FFolders;
  std::unique_ptr<TvoxApplication> FApplication;
};
