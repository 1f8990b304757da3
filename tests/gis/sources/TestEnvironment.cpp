#include "tests/support/GuiTestEnvironment.h"

#include "gis/render/GisGdipObjects.h"

namespace {

// The web layers are drawn in off-screen viewers, whose painters need an application.
[[maybe_unused]] ::testing::Environment *const kSourcesGuiEnvironment =
    ::testing::AddGlobalTestEnvironment(new GuiTestEnvironment("test_gis_sources", {}, [] { GisGdiPlusShutdown(); }));

} // namespace
