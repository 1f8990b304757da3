#include "tests/support/BuiltInCatalogue.h"
#include "tests/support/GuiTestEnvironment.h"

namespace {

// The hourglass tests need an application whose event loop they fill; the coordinate-system tests
// the projected catalogue with the rows this build can register.
[[maybe_unused]] ::testing::Environment *const application =
    ::testing::AddGlobalTestEnvironment(new GuiTestEnvironment("test_gis_viewer"));
[[maybe_unused]] ::testing::Environment *const catalogue =
    ::testing::AddGlobalTestEnvironment(new BuiltInCatalogueEnvironment);

} // namespace
