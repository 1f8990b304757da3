#include "tests/support/GuiTestEnvironment.h"

#include "gis/render/GisGdipObjects.h"
#include "gis/render/GisSymbols.h"

#include <QFontDatabase>

namespace {

// A font family with one style only, for the style fall-backs.
void AddFixtureFonts()
{
  ASSERT_GE(QFontDatabase::addApplicationFont(QStringLiteral(CARTEVA_TEST_FIXTURES "/render/SingleStyle.ttf")), 0);
}

[[maybe_unused]] ::testing::Environment *const environment = ::testing::AddGlobalTestEnvironment(
    new GuiTestEnvironment("test_gis_render", AddFixtureFonts, [] {
      GisFreeGlobalSymbolList();
      GisGdiPlusShutdown();
    }));

} // namespace
