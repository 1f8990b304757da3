#include "tests/support/GuiTestEnvironment.h"

namespace {

// Labels measure and draw text, which needs the application's fonts.
[[maybe_unused]] ::testing::Environment *const layerVectorGui =
    ::testing::AddGlobalTestEnvironment(new GuiTestEnvironment("test_gis_vector"));

} // namespace
