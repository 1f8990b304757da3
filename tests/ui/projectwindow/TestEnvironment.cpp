#include "tests/support/ProgramTestEnvironment.h"

#include "tests/app/RecordingEventLogSink.h"

#include <memory>

namespace {

// The event log records for the tests; the helper's logger keeps the sink it found first.
class ProjectWindowTestEnvironment : public ProgramTestEnvironment
{
public:
  ProjectWindowTestEnvironment() : ProgramTestEnvironment("test_ui_projectwindow") {}

protected:
  void BeforeApplication(const QString &) override { SetEventLogSink(std::make_shared<RecordingEventLogSink>()); }
  void AfterApplicationEnded() override { SetEventLogSink(nullptr); }
};

[[maybe_unused]] ::testing::Environment *const projectWindowEnvironment =
    ::testing::AddGlobalTestEnvironment(new ProjectWindowTestEnvironment);

} // namespace
