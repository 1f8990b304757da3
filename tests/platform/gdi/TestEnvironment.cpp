/*
 * Registers a GUI test environment, which GoogleTest then owns and deletes.
 */
#include "tests/support/GuiTestEnvironment.h"

namespace {

[[maybe_unused]] ::testing::Environment *const environment =
    ::testing::AddGlobalTestEnvironment(new GuiTestEnvironment("test_platform_gdi"));

} // namespace
