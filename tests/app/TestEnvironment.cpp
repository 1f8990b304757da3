#include "app/voxAppHelper.h"
#include "app/voxApplication.h"
#include "app/voxAppInstances.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Every test process gets its own data, config and runtime folders, so that no test writes
// into the user's folders or meets another test's log file or instance socket; and one
// application object for the widgets.
class AppTestEnvironment : public ::testing::Environment
{
public:
  void SetUp() override
  {
    folders = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(folders->isValid());
    const QByteArray root = folders->path().toLocal8Bit();
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_RUNTIME_DIR", root);  // made private to the user by QTemporaryDir
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folders->path() + QStringLiteral("/config"));
    static int argc = 1;
    static char name[] = "test_app";
    static char *argv[] = {name, nullptr};
    application = std::make_unique<TvoxApplication>(argc, argv);
  }

  void TearDown() override
  {
    // As the program ends: the helper (made by a test that reports through it) goes first.
    FreeAppHelper();
    TvoxAppInstances::Release();
    application.reset();
    folders.reset();
  }

private:
  std::unique_ptr<QTemporaryDir> folders;
  std::unique_ptr<TvoxApplication> application;
};

[[maybe_unused]] ::testing::Environment *const environment =
    ::testing::AddGlobalTestEnvironment(new AppTestEnvironment);

} // namespace
