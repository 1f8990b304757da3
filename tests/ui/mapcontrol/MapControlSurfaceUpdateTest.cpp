// What a drag shows: the surface moved in place and only the zoom box's edges shown again.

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
