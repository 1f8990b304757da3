/*
 * Prints a small map to images, a recorded picture, bitmaps, the clipboard and a PDF file, and
 * compares pixels with what the window shows. TPrintMap supplies the viewer and its layers, and
 * its WindowPicture() paints the reference image. Several tests also check that after printing the
 * viewer is back on the window device with its former extent. The last test exports tile by tile
 * and looks at the extent a layer is given instead of at pixels.
 */
#include "tests/gis/viewer/ViewerPaintSupport.h"

#include "gis/core/GisMetafile.h"
#include "gis/core/GisPointsAndExtents.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QTemporaryDir>

namespace {

constexpr Rgb PrintBlack{0, 0, 0};

// A window of 200 x 100 at zoom 1 over a white map: a red rectangle on the left, a blue one on
// the right, failures of painting counted.
struct TPrintMap
{
  // With the map centred at zoom 1, one map unit is one pixel and y is flipped: the blue
  // rectangle's y from 20 to 60 becomes rows 40 to 80. The probe points in the tests rest on this.
  TPrintMap() : viewer(200, 100)
  {
    Red = Add(QStringLiteral("red"), GisMakeExtent(10, 10, 90, 90), RedColour);
    Add(QStringLiteral("blue"), GisMakeExtent(120, 20, 190, 60), BlueColour);
    Add(QStringLiteral("frame"), GisMakeExtent(0, 0, 200, 100), RedColour)->SetActive(false);
    viewer.SetRestrictedDrag(false);
    viewer.FullExtent();
    viewer.SetZoom(1);
    // The handler captures this, so the fixture must stay where it was built.
    viewer.OnPaintException = [this](TGIS_Object *, const EGIS_PaintException &_e) { Failures.push_back(_e.Message()); };
  }
  TColourTestLayer *Add(const QString &_name, const TGIS_Extent &_area, TColor _colour)
  {
    // The viewer owns the layer; the returned pointer lasts as long as the viewer keeps it. The
    // cast holds because the object is created as a TColourTestLayer right here.
    return static_cast<TColourTestLayer *>(viewer.Add(std::make_unique<TColourTestLayer>(_name, _area, _colour)));
  }
  // The window's picture of the map as it shows it now.
  QImage WindowPicture()
  {
    // Cleared first so that pixels of an earlier paint cannot slip into the reference. The result
    // is converted because QImage counts images of different formats as unequal.
    viewer.ClearWindow();
    viewer.PaintFull();
    return viewer.WindowImage().convertToFormat(QImage::Format_RGB32);
  }

  TWindowHostViewer viewer;
  TColourTestLayer *Red = nullptr;
  QStringList Failures;
};

// Plays the recording onto the same black that ClearWindow() uses, so a spot that neither side
// draws still compares equal.
QImage ReplayedPicture(const QPicture &_picture, int _width, int _height)
{
  QImage image(_width, _height, QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter painter(&image);
  painter.drawPicture(0, 0, _picture);
  painter.end();
  return image;
}

} // namespace

TEST(GisViewerPrint, PrintingOnAnImageEqualsTheWindowsPictureOfTheSameExtent)
{
  TPrintMap map;
  const QImage window = map.WindowPicture();
  const TGIS_Extent visible = map.viewer.VisibleExtent();
  QImage printed(200, 100, QImage::Format_RGB32);
  printed.fill(Qt::black);
  // Passed by reference and started at 0, so a positive value afterwards can only have come from
  // PrintDC.
  double scale = 0;
  map.viewer.PrintDC(&printed, 96, TRect{0, 0, 200, 100}, visible, scale);
  EXPECT_EQ(printed, window);
  EXPECT_GT(scale, 0) << "the scale used comes back";
  EXPECT_EQ(map.viewer.Device(), gisDeviceWindow);
  EXPECT_TRUE(GisIsSameExtent(map.viewer.VisibleExtent(), visible));
  EXPECT_TRUE(map.Failures.isEmpty());
}

TEST(GisViewerPrint, APrintIntoARectangleIsShiftedAndClippedToIt)
{
  TPrintMap map;
  QImage printed(300, 200, QImage::Format_RGB32);
  printed.fill(Qt::black);
  double scale = 0;
  // The rectangle is as large as the window, 200 x 100, so the picture is only moved by (50, 40):
  // window pixel (150, 60) lands at (200, 100), inside the blue layer.
  map.viewer.PrintDC(&printed, 96, TRect{50, 40, 250, 140}, map.viewer.VisibleExtent(), scale);
  EXPECT_EQ(PixelAt(printed, 50 + 50, 40 + 50), Red);
  EXPECT_EQ(PixelAt(printed, 50 + 150, 40 + 60), Blue);
  EXPECT_EQ(PixelAt(printed, 20, 20), PrintBlack) << "outside the rectangle nothing is drawn";
  EXPECT_EQ(PixelAt(printed, 280, 180), PrintBlack);
}

TEST(GisViewerPrint, TheRecordedPictureReplaysToTheWindowsPixels)
{
  TPrintMap map;
  const QImage window = map.WindowPicture();
  TGIS_Metafile metafile;
  // The size is given before recording and equals the window's, so the replay needs no scaling to
  // match it.
  metafile.SetWidth(200);
  metafile.SetHeight(100);
  map.viewer.PrintWmf(&metafile);
  ASSERT_TRUE(metafile.Metafile());
  EXPECT_EQ(ReplayedPicture(*metafile.Metafile(), 200, 100), window);
}

TEST(GisViewerPrint, AnEmptyBitmapIsMadeAsHighAsTheWindowAtTheExtentsAspect)
{
  TPrintMap map;
  const QImage window = map.WindowPicture();
  map.viewer.SetVisibleExtent(GisMakeExtent(0, 0, 100, 100));
  const TGIS_Extent visible = map.viewer.VisibleExtent();
  TBitmap bitmap;
  map.viewer.PrintBmp(&bitmap);
  EXPECT_EQ(bitmap.Height(), 100);
  // Computed from the extent read back, since the viewer may not keep the one asked for. An extent
  // twice as wide as high gives 200 for a height of 100.
  EXPECT_EQ(bitmap.Width(), int(std::lround((visible.XMax - visible.XMin) / (visible.YMax - visible.YMin) * 100)));
  EXPECT_TRUE(GisIsSameExtent(map.viewer.VisibleExtent(), visible)) << "the view is left as it was";
  EXPECT_EQ(map.viewer.Device(), gisDeviceWindow);
  EXPECT_EQ(PixelAt(bitmap.Image(), bitmap.Width() / 2, 50), Red);

  // A bitmap that already has a size keeps it. At 400 x 200 everything is twice as large, so
  // window pixel (150, 60) is found at (300, 120).
  TBitmap sized(400, 200, pf24bit);
  map.viewer.SetVisibleExtent(GisMakeExtent(0, 0, 200, 100));
  map.viewer.PrintBmp(&sized);
  EXPECT_EQ(sized.Image().convertToFormat(QImage::Format_RGB32).scaled(200, 100).size(), window.size());
  EXPECT_EQ(PixelAt(sized.Image(), 100, 100), Red);
  EXPECT_EQ(PixelAt(sized.Image(), 300, 120), Blue);
}

TEST(GisViewerPrint, TheClipboardHoldsTheRenderedImage)
{
  TPrintMap map;
  const QImage window = map.WindowPicture();
  // Emptied so that an image left from earlier cannot pass for the printed one.
  QGuiApplication::clipboard()->clear();
  map.viewer.PrintClipboard();
  const QImage copied = QGuiApplication::clipboard()->image();
  ASSERT_FALSE(copied.isNull());
  EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), window);
}

TEST(GisViewerPrint, APdfWriterTakesThePrintAtItsOwnResolution)
{
  TPrintMap map;
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("map.pdf"));
  {
    // The inner block destroys the writer, which finishes the file before its size is read.
    QPdfWriter pdf(path);
    pdf.setResolution(150);
    double scale = 0;
    map.viewer.PrintRect(&pdf, TRect{0, 0, 400, 200}, map.viewer.VisibleExtent(), scale);
  }
  EXPECT_GT(QFileInfo(path).size(), 500);
  EXPECT_TRUE(map.Failures.isEmpty());
}

TEST(GisViewerPrint, APaintFailureIsReportedAndTheViewRestored)
{
  TPrintMap map;
  const TGIS_Extent visible = map.viewer.VisibleExtent();
  map.Red->Failure = [] { throw Exception(QStringLiteral("broken layer")); };
  QImage printed(200, 100, QImage::Format_RGB32);
  double scale = 0;
  // Half the width and height of the map on the same image doubles the scale: pixel (180, 30) is
  // map point (140, 35), inside the blue layer.
  map.viewer.PrintDC(&printed, 96, TRect{0, 0, 200, 100}, GisMakeExtent(50, 0, 150, 50), scale);
  EXPECT_FALSE(map.Failures.isEmpty());
  EXPECT_EQ(map.viewer.Device(), gisDeviceWindow);
  EXPECT_TRUE(GisIsSameExtent(map.viewer.VisibleExtent(), visible));
  EXPECT_EQ(PixelAt(printed, 180, 30), Blue) << "the other layers are drawn";
}

TEST(GisViewerPrint, WhileExportingTheDrawExtentGrowsByTheImagesSize)
{
  TPrintMap map;
  map.viewer.SetFullPaint(false);
  std::vector<TGIS_Extent> seen;
  // Runs inside the layer's Paint(), while the viewer is set up for the tile being drawn.
  map.Red->BeforePaint = [&] { seen.push_back(map.Red->ViewerDrawExtent()); };
  map.viewer.PaintFull();
  ASSERT_EQ(seen.size(), 1u);
  const TGIS_Extent onWindow = seen.front();
  seen.clear();
  TImageTileTarget exported(300, 150, 100, 100);
  map.viewer.UseTileTarget(&exported);
  map.viewer.PaintFull();
  // An image of 300 x 150 in tiles of 100 x 100 takes three columns and two rows, and the layer is
  // painted once for each.
  ASSERT_EQ(seen.size(), 6u);
  // A tile of 100 x 100 at zoom 1, grown by 512 pixels and by the image's 300 x 150 on each side.
  const TGIS_Extent tile = seen.front();
  EXPECT_DOUBLE_EQ(tile.XMax - tile.XMin, 100 + 2 * (512 + 300));
  EXPECT_DOUBLE_EQ(tile.YMax - tile.YMin, 100 + 2 * (512 + 150));
  // The window has no image size to add, only the 512 pixels on each side: 1224 against the tile's
  // 1724.
  EXPECT_DOUBLE_EQ(onWindow.XMax - onWindow.XMin, 200 + 2 * 512);
}
