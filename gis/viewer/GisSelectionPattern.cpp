#include "gis/viewer/GisSelectionPattern.h"

#include <QColor>

namespace {

constexpr int PatternSize = 120;
// Distance between two diagonals, and between two dots along one. The pattern holds an even number
// of diagonals in each direction, so that tiles join without a seam in position or colour.
constexpr int DiagonalSpacing = 6;
constexpr int DotSpacing = 2;

// The 16 colours of the pattern; it uses white, red and yellow.
QList<QRgb> PatternColours()
{
  QList<QRgb> colours(16, qRgb(0, 0, 0));
  colours[0] = qRgb(255, 255, 255);
  colours[1] = qRgb(255, 0, 0);
  colours[2] = qRgb(255, 255, 0);
  return colours;
}

} // namespace

namespace {

QImage MakeSelectedFillPattern()
{
  QImage image(PatternSize, PatternSize, QImage::Format_Indexed8);
  image.setColorTable(PatternColours());
  image.fill(0);
  for (int y = 0; y < PatternSize; ++y) {
    uchar *line = image.scanLine(y);
    for (int x = 0; x < PatternSize; ++x) {
      // Dots on the diagonals x + y = k * spacing, alternating red and yellow from one diagonal
      // to the next.
      const int sum = x + y;
      if (sum % DiagonalSpacing == 0 && x % DotSpacing == 0)
        line[x] = (sum / DiagonalSpacing) % 2 == 0 ? 1 : 2;
    }
  }
  return image;
}

} // namespace

QImage GisSelectedFillPattern()
{
  // Made once: every viewer starts with it, and a shared copy keeps one cache key, so that what is
  // made of the pattern for drawing is made once too.
  static const QImage pattern = MakeSelectedFillPattern();
  return pattern;
}
