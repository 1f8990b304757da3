#include "tests/support/GuiTestEnvironment.h"

#include "gis/render/GisGdipObjects.h"

namespace {

// Web-tile layers are drawn on off-screen maps, whose renderers need an application for their
// fonts and painters.
[[maybe_unused]] ::testing::Environment *const sourcesEnvironment = ::testing::AddGlobalTestEnvironment(
    new GuiTestEnvironment("test_gis_sources", {}, [] { GisGdiPlusShutdown(); }));

} // namespace
