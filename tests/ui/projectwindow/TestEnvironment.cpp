#include "tests/support/ProgramTestEnvironment.h"

#include "tests/app/RecordingEventLogSink.h"

#include <QLocale>

#include <memory>

namespace {

// The program's process set-up for the project window and its add-ons. Numbers in unit texts
// follow the locale, and the tests read them with a ".". The event log records for the tests
// (the helper's logger keeps the sink it found first).
class ProjectWindowTestEnvironment : public ProgramTestEnvironment
{
public:
  ProjectWindowTestEnvironment() : ProgramTestEnvironment("test_ui_projectwindow") {}

protected:
  void BeforeApplication(const QString &) override
  {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    SetEventLogSink(std::make_shared<RecordingEventLogSink>());
  }
  void AfterApplicationEnded() override { SetEventLogSink(nullptr); }
};

[[maybe_unused]] ::testing::Environment *const projectWindowEnvironment =
    ::testing::AddGlobalTestEnvironment(new ProjectWindowTestEnvironment);

} // namespace
