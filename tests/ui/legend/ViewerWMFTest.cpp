/*
 * Checks the viewer that draws into a metafile: how far its scroll steps move the centre, which
 * change events a drawing reports, and that the metafile is closed again even when drawing throws.
 * The tests add a fixture layer of known extent and fix the zoom or the picture size where the
 * numbers depend on them. For colours the metafile is played into an image and a pixel is read.
 */
#include "tests/ui/legend/LegendTestSupport.h"

#include "gis/core/GisMetafile.h"
#include "gis/viewer/GisViewerWMF.h"

#include <QImage>
#include <QPainter>
#include <QPicture>

namespace {

// The picture played onto a white-free canvas, to look at its pixels.
QImage PlayedPicture(const TGIS_Metafile &AMetafile)
{
  QImage image(AMetafile.Width(), AMetafile.Height(), QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  AMetafile.Metafile()->play(&painter);
  return image;
}

} // namespace

TEST(ViewerWMF, ScrollStepsAreFractionsOfThePictureSize)
{
  struct Case
  {
    void (TGIS_ViewerWMF::*Scroll)();
    double Dx;
    double Dy;
  };
  const Case cases[] = {
      {&TGIS_ViewerWMF::ScrollPgRight, 288, 0}, {&TGIS_ViewerWMF::ScrollPgLeft, -288, 0},
      {&TGIS_ViewerWMF::ScrollPgUp, 0, 216},    {&TGIS_ViewerWMF::ScrollPgDn, 0, -216},
      {&TGIS_ViewerWMF::ScrollRight, 64, 0},    {&TGIS_ViewerWMF::ScrollLeft, -64, 0},
      {&TGIS_ViewerWMF::ScrollUp, 0, 48},       {&TGIS_ViewerWMF::ScrollDn, 0, -48},
  };
  for (const Case &c : cases) {
    // A new viewer for each case keeps the steps from adding up.
    TGIS_ViewerWMF viewer;
    viewer.SetRestrictedDrag(false);
    viewer.Add(std::make_unique<TLegendFixtureLayer>(QStringLiteral("box"), TGIS_Extent{0, 0, 4000, 3000}));
    viewer.SetZoom(1.0);
    const TGIS_Point centre = viewer.Center();
    (viewer.*c.Scroll)();
    EXPECT_NEAR(viewer.Center().X - centre.X, c.Dx, 1e-6);
    EXPECT_NEAR(viewer.Center().Y - centre.Y, c.Dy, 1e-6);
  }
}

TEST(ViewerWMF, APanReportsTheExtentAndAZoomOnlyTheZoom)
{
  TGIS_ViewerWMF viewer(64, 48);
  viewer.SetRestrictedDrag(false);
  viewer.Add(std::make_unique<TLegendFixtureLayer>(QStringLiteral("box"), TGIS_Extent{0, 0, 640, 480}));
  viewer.SetZoom(0.1);
  int zooms = 0;
  int extents = 0;
  // The handlers are set after SetZoom, so the first zoom counted comes from Draw itself.
  viewer.OnZoomChange = [&](TGIS_Object *) { ++zooms; };
  viewer.OnVisibleExtentChange = [&](TGIS_Object *) { ++extents; };
  viewer.Draw();
  ASSERT_EQ(zooms, 1) << "the first drawing has a new zoom";
  viewer.Draw();
  EXPECT_EQ(zooms, 1);
  EXPECT_EQ(extents, 0) << "nothing changed";
  viewer.ScrollRight();
  viewer.Draw();
  EXPECT_EQ(zooms, 1);
  EXPECT_EQ(extents, 1);
  viewer.ZoomIn();
  viewer.Draw();
  EXPECT_EQ(zooms, 2);
  // Zooming in changes the visible extent as well, but only the zoom event is reported for it.
  EXPECT_EQ(extents, 1);
  viewer.ZoomOut();
  EXPECT_NEAR(viewer.Zoom(), 0.1, 1e-12);
}

TEST(ViewerWMF, TheBackgroundFillsThePictureAndAFailingDrawStillClosesIt)
{
  TGIS_ViewerWMF viewer(20, 10);
  viewer.Add(std::make_unique<TLegendFixtureLayer>(QStringLiteral("box"), TGIS_Extent{0, 0, 20, 10}));
  viewer.SetColor(TColor(0x0000FF));
  viewer.Draw();
  EXPECT_EQ(viewer.Metafile()->Canvas(), nullptr) << "the drawing is committed";
  const QImage played = PlayedPicture(*viewer.Metafile());
  EXPECT_EQ(QColor(played.pixel(10, 5)), QColor(255, 0, 0)) << "the background colour (BGR)";

  // The exception strikes in the middle of a drawing. A null Canvas afterwards shows that the
  // metafile was still closed, and the last Draw that the viewer can be used again.
  viewer.OnBeforePaint = [](TGIS_Object *) { throw Exception(QStringLiteral("no paint")); };
  EXPECT_THROW(viewer.Draw(), Exception);
  EXPECT_EQ(viewer.Metafile()->Canvas(), nullptr);
  viewer.OnBeforePaint = nullptr;
  viewer.Draw();
  EXPECT_EQ(viewer.Metafile()->Canvas(), nullptr);
}
