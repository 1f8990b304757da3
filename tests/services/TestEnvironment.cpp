#include "tests/support/ProgramTestEnvironment.h"

#include "tests/app/RecordingEventLogSink.h"

#include <QDir>
#include <QSettings>

#include <memory>

namespace {

// The services show their failures through the application helper: a process with an application
// object and folders of its own, the home folder too, since folder placeholders such as the
// common documents folder lie under it. The event log is recorded from the start, as the helper's
// logger keeps the sink it found first.
class ServicesTestEnvironment : public ProgramTestEnvironment
{
public:
  ServicesTestEnvironment() : ProgramTestEnvironment("test_services") {}

protected:
  void BeforeApplication(const QString &root) override
  {
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, root + QStringLiteral("/config"));
    const QString home = root + QStringLiteral("/home");
    QDir().mkpath(home);
    qputenv("HOME", home.toLocal8Bit());
    SetEventLogSink(std::make_shared<RecordingEventLogSink>());
  }
  void AfterApplicationEnded() override { SetEventLogSink(nullptr); }
};

[[maybe_unused]] ::testing::Environment *const servicesEnvironment =
    ::testing::AddGlobalTestEnvironment(new ServicesTestEnvironment);

} // namespace
