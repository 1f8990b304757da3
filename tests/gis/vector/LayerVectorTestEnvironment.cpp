#include "tests/support/BuiltInCatalogue.h"
#include "tests/support/GuiTestEnvironment.h"

namespace {

// Layers in projected systems (search tolerances, measures) need the projected catalogue.
[[maybe_unused]] ::testing::Environment *const layerVectorCatalogue =
    ::testing::AddGlobalTestEnvironment(new BuiltInCatalogueEnvironment);
// Labels measure and draw text, which needs the application's fonts.
[[maybe_unused]] ::testing::Environment *const layerVectorGui =
    ::testing::AddGlobalTestEnvironment(new GuiTestEnvironment("test_gis_vector"));

} // namespace
