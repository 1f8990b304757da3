// The sample countries drawn from their shapefile with both renderers: land is filled, the open sea
// stays clear.

#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"
#include "gis/storage/GisLayerSHP.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "gis/viewer/GisViewerBmp.h"
#include "platform/vcl/Bitmap.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Masks off the alpha byte, so only red, green and blue are compared.
QRgb pixelOfCountriesDraw(const TGIS_ViewerBmp &_viewer, int _x, int _y)
{
  return _viewer.Bitmap()->Image().pixel(_x, _y) & 0xFFFFFF;
}

} // namespace

class LayerSHPDraw : public ::testing::TestWithParam<TGIS_GdiType>
{
};

TEST_P(LayerSHPDraw, CountriesFillTheLandAndLeaveTheSea)
{
  // The layer kinds must be registered before a layer can be created from a path.
  RegisterBuiltinLayerKinds();
  TGIS_ViewerBmp viewer(360, 180);
  viewer.SetGDIType(GetParam());
  std::unique_ptr<TGIS_LayerAbstract> made = CreateLayerForPath(
      QStringLiteral("countries"), QStringLiteral(CARTEVA_TEST_FIXTURES "/../../data/naturalearth/countries.shp"));
  // This plain pointer is for setting the colours; ownership stays with the unique_ptr and passes
  // to the viewer below.
  auto *countries = dynamic_cast<TGIS_LayerVector *>(made.get());
  ASSERT_NE(countries, nullptr);
  countries->Params()->Area()->SetColor(TColor(0x0000FF));
  // The outline has the fill's colour, so a sample point that falls on a border between countries
  // still counts as land.
  countries->Params()->Area()->SetOutlineColor(TColor(0x0000FF));
  viewer.Add(std::move(made));
  viewer.RecalcExtent();
  viewer.SetRestrictedDrag(false);
  viewer.FullExtent();
  viewer.Draw();

  // One pixel per degree, as near as the full extent allows: (lon, lat) to pixels.
  const auto toPixel = [&](double lon, double lat) {
    // The conversion depends on the current view, so it is used only after the full extent is set.
    const TPoint pt = viewer.MapToScreen(TGIS_Point{lon, lat});
    return std::pair<int, int>{pt.X, pt.Y};
  };
  struct TPlace
  {
    const char *name;
    double lon, lat;
    bool land;
  };
  // Sample points lie well inside land or open sea, because a pixel on a coast may get a blended
  // colour under the antialiased renderer.
  const TPlace places[] = {
      {"central Brazil", -50, -10, true},   {"Sahara", 10, 22, true},       {"Siberia", 100, 62, true},
      {"Australia", 135, -25, true},        {"Canada", -100, 58, true},     {"Chad", 18.5, 15, true},
      {"USA", -100, 40, true},              {"European Russia", 45, 55, true}, {"mid Pacific", -150, 0, false},
      {"south Atlantic", -20, -30, false}, {"Indian Ocean", 80, -20, false}, {"north Pacific", -170, 35, false},
  };
  for (const TPlace &place : places) {
    const auto [x, y] = toPixel(place.lon, place.lat);
    const QRgb pixel = pixelOfCountriesDraw(viewer, x, y);
    // TColor keeps red in its low byte and QRgb in its high one, so 0x0000FF set above reads back
    // as 0xFF0000; the check accepts either order. A sea pixel passes with any other colour.
    EXPECT_EQ(pixel == 0xFF0000u || pixel == 0x0000FFu, place.land)
        << place.name << " at " << x << "," << y << " is " << std::hex << pixel;
  }
}

INSTANTIATE_TEST_SUITE_P(BothRenderers, LayerSHPDraw, ::testing::Values(gisGDI32, gisGDIPLUS),
                         [](const ::testing::TestParamInfo<TGIS_GdiType> &info) {
                           // Names the runs by renderer instead of by index; a type added to the
                           // values would also be called Antialiased and clash.
                           return std::string(info.param == gisGDI32 ? "Plain" : "Antialiased");
                         });
