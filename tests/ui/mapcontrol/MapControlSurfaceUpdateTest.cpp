// What a drag shows: the drawn picture moved with the pointer, and only the zoom box's edges shown again.

#include "tests/ui/mapcontrol/MapControlTestSupport.h"

#include "ui/mapcontrol/GisImageScroll.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

// The image moved by drawing a copy of it, as a reference.
QImage ScrolledByCopyForSurfaceTest(const QImage &_image, int _dx, int _dy, const QColor &_fill)
{
  QImage moved(_image.size(), _image.format());
  moved.fill(_fill);
  QPainter painter(&moved);
  painter.drawImage(_dx, _dy, _image);
  return moved;
}

QColor ColorOfForSurfaceTest(TColor _color)
{
  return QColor(_color & 0xFF, (_color >> 8) & 0xFF, (_color >> 16) & 0xFF);
}

// Records the regions of the paint events the widget gets.
class TPaintRegionRecorder : public QObject
{
public:
  bool eventFilter(QObject *_watched, QEvent *_event) override
  {
    if (_event->type() == QEvent::Paint)
      Regions.push_back(static_cast<QPaintEvent *>(_event)->region());
    return QObject::eventFilter(_watched, _event);
  }
  std::vector<QRegion> Regions;
};

} // namespace

TEST(MapControlSurface, AnImageScrolledInPlaceEqualsOneDrawnMovedFromACopy)
{
  QImage image(37, 23, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(x, y, qRgb(x * 7, y * 11, (x * y) % 256));
  const QColor fill(10, 20, 30);
  const QPoint shifts[] = {{0, 0}, {5, 0}, {-5, 0}, {0, 4}, {0, -4}, {3, 7}, {-3, 7}, {3, -7}, {-6, -2}, {40, 0}, {0, -30}};
  for (const QPoint &shift : shifts) {
    QImage moved = image.copy();
    GisScrollImageInPlace(moved, shift.x(), shift.y(), fill);
    EXPECT_EQ(moved, ScrolledByCopyForSurfaceTest(image, shift.x(), shift.y(), fill))
        << shift.x() << "," << shift.y();
  }
}

TEST_F(MapControlTest, AZoomBoxShowsAgainOnlyItsEdges)
{
  AddWorldAndZoomIn();
  Wnd->SetMode(gisZoom);
  TPaintRegionRecorder recorder;
  Wnd->installEventFilter(&recorder);
  Press({100, 50});
  MoveTo({180, 120});
  recorder.Regions.clear();
  MoveTo({300, 200});
  ASSERT_FALSE(recorder.Regions.empty());
  for (const QRegion &region : recorder.Regions) {
    // The old frame's edges and the new one's, each a few pixels wide: far less than the window.
    int area = 0;
    for (const QRect &rect : region)
      area += rect.width() * rect.height();
    EXPECT_LT(area, 400 * 300 / 4);
    EXPECT_FALSE(region.contains(QPoint(240, 160))) << "the inside of the box is not shown again";
  }
  Release({300, 200});
  Wnd->removeEventFilter(&recorder);
}

TEST_F(MapControlTest, ADragMovesTheShownPictureWithThePointerAndShowsAgainOnlyWhatItUncovers)
{
  AddWorldAndZoomIn();
  // A red mark about the middle of the window, 20 x 20 pixels at zoom 1.
  AddMapLayer("mark", {1990, 1490, 2010, 1510}, clRed);
  Wnd->Update();
  Settle();
  Wnd->SetMode(gisDrag);
  TPaintRegionRecorder recorder;
  Wnd->installEventFilter(&recorder);
  Press({200, 150});
  MoveTo({170, 140});
  recorder.Regions.clear();
  MoveTo({140, 130});

  // Each move shows again only the strips it uncovered, never the whole window.
  ASSERT_FALSE(recorder.Regions.empty());
  for (const QRegion &region : recorder.Regions) {
    int area = 0;
    for (const QRect &rect : region)
      area += rect.width() * rect.height();
    EXPECT_LT(area, 400 * 300 / 4);
    EXPECT_FALSE(region.contains(QPoint(140, 130))) << "the moved picture is not drawn again";
  }
  // The window shows the picture 60 pixels left and 20 up: the mark under the pointer, the map's
  // background where nothing was drawn yet.
  const QImage shown = Wnd->grab().toImage();
  EXPECT_EQ(QColor(shown.pixel(140, 130)), QColor(Qt::red));
  const QColor green = ColorOfForSurfaceTest(clGreen);
  EXPECT_EQ(QColor(shown.pixel(200, 150)), green);
  EXPECT_EQ(QColor(shown.pixel(330, 270)), green) << "the map reaches its old edge, moved";
  EXPECT_EQ(QColor(shown.pixel(395, 295)), ColorOfForSurfaceTest(Wnd->Color()));

  // At the release the whole view is drawn, what came into view too.
  Release({140, 130});
  const QImage drawn = Wnd->grab().toImage();
  EXPECT_EQ(QColor(drawn.pixel(140, 130)), QColor(Qt::red));
  EXPECT_EQ(QColor(drawn.pixel(395, 295)), ColorOfForSurfaceTest(clGreen));
  Wnd->removeEventFilter(&recorder);
}
