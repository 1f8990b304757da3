#include "tests/ui/projectwindow/MapFurnitureTestSupport.h"

namespace {

[[maybe_unused]] ::testing::Environment *const mapFurnitureApplication =
    ::testing::AddGlobalTestEnvironment(new MapFurnitureApplication);

} // namespace
