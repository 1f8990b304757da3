#include "tests/support/GuiTestEnvironment.h"

namespace {

// The hourglass tests need an application whose event loop they fill.
[[maybe_unused]] ::testing::Environment *const application =
    ::testing::AddGlobalTestEnvironment(new GuiTestEnvironment("test_gis_viewer"));

} // namespace
