#include "tests/support/ProgramTestEnvironment.h"

#include "tests/app/RecordingEventLogSink.h"

#include <memory>

namespace {

// The event log records for the tests, from the start: the helper's logger keeps the sink it
// found first, so a sink installed by one test would not see what later tests log.
class LegendTestEnvironment : public ProgramTestEnvironment
{
public:
  LegendTestEnvironment() : ProgramTestEnvironment("test_ui_legend") {}

protected:
  void BeforeApplication(const QString &) override { SetEventLogSink(std::make_shared<RecordingEventLogSink>()); }
  void AfterApplicationEnded() override { SetEventLogSink(nullptr); }
};

[[maybe_unused]] ::testing::Environment *const legendEnvironment =
    ::testing::AddGlobalTestEnvironment(new LegendTestEnvironment);

} // namespace
