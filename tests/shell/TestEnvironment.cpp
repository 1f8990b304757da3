#include "tests/app/RecordingEventLogSink.h"

#include "app/voxAppHelper.h"
#include "app/voxApplication.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One application object for the widgets, data and config folders of the test's own, and an
// event log that records instead of writing to the machine's log.
class ShellTestEnvironment : public ::testing::Environment
{
public:
  void SetUp() override
  {
    folders = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(folders->isValid());
    const QByteArray root = folders->path().toLocal8Bit();
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_RUNTIME_DIR", root);
    SetEventLogSink(std::make_shared<RecordingEventLogSink>());
    static int argc = 1;
    static char name[] = "test_shell";
    static char *argv[] = {name, nullptr};
    application = std::make_unique<TvoxApplication>(argc, argv);
  }

  void TearDown() override
  {
    FreeAppHelper();
    application.reset();
    SetEventLogSink(nullptr);
    folders.reset();
  }

private:
  std::unique_ptr<QTemporaryDir> folders;
  std::unique_ptr<TvoxApplication> application;
};

[[maybe_unused]] ::testing::Environment *const environment =
    ::testing::AddGlobalTestEnvironment(new ShellTestEnvironment);

} // namespace
