#include "tests/support/ProgramTestEnvironment.h"

namespace {

[[maybe_unused]] ::testing::Environment *const projectWindowEnvironment =
    ::testing::AddGlobalTestEnvironment(new ProgramTestEnvironment("test_ui_projectwindow"));

} // namespace
