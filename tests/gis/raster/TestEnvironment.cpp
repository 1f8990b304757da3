#include "tests/support/GuiTestEnvironment.h"

#include "gis/render/GisGdipObjects.h"

namespace {

// Rasters are drawn on the map with both renderers, and the antialiased one needs an application
// for its fonts and painters.
[[maybe_unused]] ::testing::Environment *const environment =
    ::testing::AddGlobalTestEnvironment(new GuiTestEnvironment("test_gis_raster", {}, [] { GisGdiPlusShutdown(); }));

} // namespace
