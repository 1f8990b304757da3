#include "tests/support/ProgramTestEnvironment.h"

namespace {

[[maybe_unused]] ::testing::Environment *const legendEnvironment =
    ::testing::AddGlobalTestEnvironment(new ProgramTestEnvironment("test_ui_legend"));

} // namespace
