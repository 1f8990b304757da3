// What a layer draws under the selection overlay depends on the selection itself: a repaint that
// kept the layers' picture and drew only a new selection over it would show other pixels.

#include "tests/gis/viewer/ViewerTestSupport.h"

#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "gis/viewer/GisViewerBmp.h"
#include "platform/vcl/Bitmap.h"
#include "tests/support/ImageProbes.h"

namespace {

constexpr TColor SquareFillBlue = 0xFF0000;

struct TSelectionPictureCase
{
  const char *Name;
  int32_t SmartSize;   // of the area, in pixels when negative
  QString Query;       // of the layer's one section
  bool Selected;
  Rgb InsideTheSquare;
};

// A 20 x 20 square at (40, 40) on a 100 x 100 map at zoom 1, filled and outlined in blue; the
// selection is a one-pixel red outline, so the square's inside shows what its layer drew there.
Rgb PixelInsideTheSquare(const TSelectionPictureCase &_case)
{
  TGIS_ViewerBmp viewer(100, 100);
  auto owned = std::make_unique<TGIS_LayerVector>();
  owned->SetName(QStringLiteral("squares"));
  for (const TGIS_Point corner : {TGIS_Point{0, 0}, TGIS_Point{100, 100}}) {
    TGIS_Shape *point = owned->CreateShape(gisShapeTypePoint);
    point->AddPart();
    point->AddPoint(corner);
    point->SetIsHidden(true);
  }
  TGIS_Shape *square = owned->CreateShape(gisShapeTypePolygon);
  square->AddPart();
  for (const TGIS_Point p : {TGIS_Point{40, 40}, TGIS_Point{60, 40}, TGIS_Point{60, 60}, TGIS_Point{40, 60}})
    square->AddPoint(p);
  square->SetIsSelected(_case.Selected);
  TGIS_ParamsSectionVector *section = owned->Params();
  section->SetQuery(_case.Query);
  section->Area()->SetColor(SquareFillBlue);
  section->Area()->SetOutlineColor(SquareFillBlue);
  section->Area()->SetSmartSize(_case.SmartSize);
  viewer.Add(std::move(owned));
  viewer.RecalcExtent();
  viewer.SetRestrictedDrag(false);
  viewer.SetZoom(1);
  viewer.SetViewport(0, 0);
  viewer.SetSelectionOutlineOnly(true);
  viewer.SetSelectionWidth(-1);
  viewer.SetSelectionColor(0x0000FF);
  viewer.Draw();
  return PixelAt(viewer.Bitmap()->Image(), 50, 50);
}

} // namespace

TEST(GisViewerSelectionPicture, TheLayersOwnPixelsUnderTheOverlayFollowTheSelection)
{
  const TSelectionPictureCase cases[] = {
      {"plain, not selected", 0, QString(), false, Blue},
      {"plain, selected", 0, QString(), true, Blue},
      {"below its smart size, not selected: left out", -100, QString(), false, White},
      {"below its smart size, selected: drawn", -100, QString(), true, Blue},
      {"a section for selected shapes, not selected", 0, QStringLiteral("GIS_SELECTED = TRUE"), false, White},
      {"a section for selected shapes, selected", 0, QStringLiteral("GIS_SELECTED = TRUE"), true, Blue},
  };
  for (const TSelectionPictureCase &c : cases)
    EXPECT_EQ(PixelInsideTheSquare(c), c.InsideTheSquare) << c.Name;
}
