#include "tests/support/BuiltInCatalogue.h"

namespace {

// Layers in projected systems (search tolerances, measures) need the projected catalogue.
[[maybe_unused]] ::testing::Environment *const layerVectorCatalogue =
    ::testing::AddGlobalTestEnvironment(new BuiltInCatalogueEnvironment);

} // namespace
