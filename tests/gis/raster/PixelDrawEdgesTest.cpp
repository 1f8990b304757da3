// Edges of drawing a raster on the map: a raster with no width or height on the screen, and the
// layers an incremental paint leaves out.

#include "tests/gis/raster/PixelTestSupport.h"

#include "gis/viewer/GisViewerBmp.h"
#include "platform/vcl/Bitmap.h"

#include <QImage>

#include <memory>

namespace {

std::unique_ptr<TGIS_ViewerBmp> EdgeViewer(int _width, int _height)
{
  auto viewer = std::make_unique<TGIS_ViewerBmp>(_width, _height);
  viewer->SetColor(TColor(0xFFFFFF));
  viewer->SetRestrictedDrag(false);
  return viewer;
}

int EdgeDrawnPixels(const TGIS_ViewerBmp &_viewer)
{
  const QImage image = _viewer.Bitmap()->Image().convertToFormat(QImage::Format_RGB32);
  int drawn = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      drawn += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
  return drawn;
}

} // namespace

// A raster whose projected corners fall on the same unrounded screen column (or row) draws
// nothing: its cells are far below what a coordinate that large can tell apart.
TEST(PixelDrawEdges, CornersOnTheSameScreenColumnOrRowDrawNothing)
{
  struct TCase
  {
    const char *Name;
    const char *WorldFile;
    TGIS_Extent View;
  };
  const TCase cases[] = {
    {"same column", "1e-12\n0\n0\n-1\n1000000\n19.5\n", {999990, 0, 1000010, 20}},
    {"same row", "1\n0\n0\n-1e-12\n0.5\n1000000\n", {0, 999990, 20, 1000010}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    PixelFolder folder;
    WritePixelSideFile(folder.Path(QStringLiteral("thin.pgw")), c.WorldFile);
    auto viewer = EdgeViewer(20, 20);
    auto picture = TTestRasterLayer::Picture(folder.Path(QStringLiteral("thin.png")), PixelTestImage(4, 4));
    TTestRasterLayer *layer = picture.get();
    viewer->Add(std::move(picture));
    viewer->SetVisibleExtent(c.View);
    bool asked = false, drawn = true;
    layer->OnPaintLayer = [&](TGIS_Object *, TGIS_LayerAbstract *) {
      asked = true;
      drawn = layer->DrawExtent(c.View);
    };
    viewer->Draw();
    EXPECT_TRUE(asked);
    EXPECT_FALSE(drawn);
    EXPECT_EQ(EdgeDrawnPixels(*viewer), 0);
  }
}

// An incremental paint leaves out a raster whose IncrementalPaint is off and draws one whose
// IncrementalPaint is on; a full paint draws both.
TEST(PixelDrawEdges, IncrementalPaintSkipsRastersThatDoNotTakePart)
{
  for (const bool takesPart : {false, true}) {
    SCOPED_TRACE(takesPart ? "taking part" : "not taking part");
    PixelFolder folder;
    WritePixelSideFile(folder.Path(QStringLiteral("inc.pgw")), "1\n0\n0\n-1\n0.5\n7.5\n");
    auto viewer = EdgeViewer(8, 8);
    auto picture = TTestRasterLayer::Picture(folder.Path(QStringLiteral("inc.png")), PixelTestImage(8, 8));
    picture->SetIncrementalPaint(takesPart);
    viewer->Add(std::move(picture));
    viewer->SetVisibleExtent({0, 0, 8, 8});
    viewer->PaintMinimum();
    EXPECT_EQ(EdgeDrawnPixels(*viewer) > 0, takesPart);
    viewer->Draw();
    EXPECT_EQ(EdgeDrawnPixels(*viewer), 64);
  }
}
