#include "gis/core/GisColors.h"
#include "gis/render/GisSymbolCGM.h"
#include "tests/gis/render/CanvasOnBitmap.h"
#include "tests/gis/render/CgmTestSupport.h"
#include "tests/gis/render/SymbolTestViewer.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

// Our drawing of each libplot fixture beside libplot's own picture of the same source, written into
// a temporary folder for a person to look at (kept when CARTEVA_KEEP_TEST_PICTURES is set; the test
// prints where), and compared pixel by pixel as ImageMagick's `compare -metric AE -fuzz 15%` does.

namespace {

// Pixels whose colours differ by more than 15% (root mean square over the channels).
int CgmPictureDifference(const QImage &a, const QImage &b)
{
  int count = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      const double dr = qRed(p) - qRed(q);
      const double dg = qGreen(p) - qGreen(q);
      const double db = qBlue(p) - qBlue(q);
      if (std::sqrt((dr * dr + dg * dg + db * db) / 3) / 255 > 0.15)
        ++count;
    }
  return count;
}

TEST(CgmPictures, OurDrawingOfEachLibplotFixtureMatchesLibplotsPicture)
{
  QTemporaryDir pictures;
  ASSERT_TRUE(pictures.isValid());
  pictures.setAutoRemove(qEnvironmentVariableIsEmpty("CARTEVA_KEEP_TEST_PICTURES"));
  std::printf("pictures side by side in %s\n", qPrintable(pictures.path()));
  for (const char *drawing : {"graph", "shapes"}) {
    const QImage reference =
        QImage(CgmFixturePath((std::string(drawing) + ".png").c_str())).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(reference.isNull()) << drawing;
    for (const char *encoding : {"_binary.cgm", "_clear.cgm"}) {
      TGIS_SymbolCGM symbol(CgmFixturePath((std::string(drawing) + encoding).c_str()));
      CanvasOnBitmap bitmap(reference.width(), reference.height());
      SymbolTestViewer viewer(bitmap.Canvas.get());
      // libplot maps the VDC extent onto its whole page: the symbol's height is the page's.
      symbol.Prepare(&viewer, -reference.height(), GIS_RENDER_COLOR, GIS_RENDER_COLOR, 0, 0,
                     gisLabelPositionMiddleCenter, true);
      symbol.Draw(reference.width() / 2, reference.height() / 2);
      symbol.Unprepare();
      const QImage ours = bitmap.Image().convertToFormat(QImage::Format_RGB32);
      const int difference = CgmPictureDifference(ours, reference);
      QImage sideBySide(reference.width() * 2, reference.height(), QImage::Format_RGB32);
      QPainter painter(&sideBySide);
      painter.drawImage(0, 0, ours);
      painter.drawImage(reference.width(), 0, reference);
      painter.end();
      sideBySide.save(pictures.filePath(
          QStringLiteral("%1%2.png").arg(QLatin1String(drawing), QString::fromLatin1(encoding).chopped(4))));
      // Lines a pixel apart and libplot's text, which a symbol does not draw, make the difference.
      EXPECT_LT(difference, reference.width() * reference.height() / 40) << drawing << encoding;
      std::printf("%s%s: %d pixels differ by more than 15%%\n", drawing, encoding, difference);
    }
  }
}

} // namespace
