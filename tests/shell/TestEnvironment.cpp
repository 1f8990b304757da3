#include "tests/support/ProgramTestEnvironment.h"

#include "tests/app/RecordingEventLogSink.h"

#include <memory>

namespace {

// An event log that records instead of writing to the machine's log.
class ShellTestEnvironment : public ProgramTestEnvironment
{
public:
  ShellTestEnvironment() : ProgramTestEnvironment("test_shell") {}

protected:
  void BeforeApplication(const QString &) override { SetEventLogSink(std::make_shared<RecordingEventLogSink>()); }
  void AfterApplicationEnded() override { SetEventLogSink(nullptr); }
};

[[maybe_unused]] ::testing::Environment *const environment =
    ::testing::AddGlobalTestEnvironment(new ShellTestEnvironment);

} // namespace
