/*
 * Draws a polyline as alternating strokes and gaps. The constructor parses the bracketed part of
 * the name once into signed lengths; DrawPolyline turns them into pixels and walks along the
 * points, cutting one piece per length. The pieces go to a per-thread collector between its Begin
 * and End. Their points are gathered in a buffer owned by the global symbol list, and each piece
 * overwrites the one before.
 */
#include "gis/render/GisSymbolLine.h"

#include "gis/render/GisDashPieces.h"
#include "gis/render/GisGdi.h"
#include "gis/render/GisSymbolViewer.h"
#include "platform/rtl/Math.h"

#include <cmath>

namespace {

// Longer numbers are cut here; no dash is longer than this many twips or widths.
constexpr std::int64_t MaxElement = 1'000'000'000;

std::vector<int> ParsePattern(const QString &name)
{
  std::vector<int> pattern;
  const qsizetype open = name.indexOf(QLatin1Char('['));
  if (open < 0)
    return pattern;
  // Without a closing bracket the pattern runs to the end of the name.
  const qsizetype close = name.indexOf(QLatin1Char(']'), open + 1);
  const QString body = name.mid(open + 1, close < 0 ? -1 : close - open - 1);
  std::int64_t number = 0;
  bool digits = false;
  for (const QChar c : body) {
    if (c.isDigit() && c.unicode() < 128) {
      number = std::min(number * 10 + (c.unicode() - u'0'), MaxElement);
      digits = true;
      continue;
    }
    const char16_t unit = c.toUpper().unicode();
    if (unit != u'T' && unit != u'W')
      continue; // blanks and other characters join the digits around them
    // The sign keeps the unit: "[10T 5W]" gives 10 and -5. A zero could not carry it and would
    // stop the walk in DrawPolyline, so it is left out.
    if (digits && number != 0)
      pattern.push_back(static_cast<int>(unit == u'T' ? number : -number));
    number = 0;
    digits = false;
  }
  return pattern;
}

} // namespace

TGIS_SymbolLine::TGIS_SymbolLine(const QString &name) : TGIS_SymbolAbstract(name, false), arStyle(ParsePattern(name))
{
}

TGIS_SymbolLine::~TGIS_SymbolLine() = default;

int TGIS_SymbolLine::GetSize()
{
  return static_cast<int>(Round(symSize));
}

void TGIS_SymbolLine::DrawPolyline(IGIS_SymbolViewer *viewer, const std::vector<TPoint> &points, int count)
{
  TGIS_GDI *canvas = symCanvas;
  if (!canvas || count < 1)
    return;
  if (arStyle.size() < 2) {
    canvas->Polyline(points, count);
    return;
  }
  std::vector<TPoint> &piece = GlobalSymbolList()->PointBuffer();
  auto rounded = [](double x, double y) {
    return TPoint{static_cast<int>(Round(x)), static_cast<int>(Round(y))};
  };
  // The elements' lengths in pixels, worked out once for the line.
  thread_local std::vector<double> lengths;
  lengths.clear();
  for (const int element : arStyle)
    lengths.push_back(element > 0 ? viewer->TwipsToPixels(element) : double(-element) * FSize);
  const TColor colors[2] = {symColor1, viewer->Color()};
  thread_local TGIS_DashPieces pieces;
  pieces.Begin(canvas, FSize);
  double x = points[0].X;
  double y = points[0].Y;
  int vertex = 0; // the vertex the current position follows
  bool reachedEnd = false;
  for (std::size_t k = 0; !reachedEnd; ++k) {
    const double length = lengths[k % lengths.size()];
    // A length of 0 pixels would never advance, so the walk ends here.
    if (length == 0)
      break;
    piece.clear();
    piece.push_back(rounded(x, y));
    double remaining = length;
    while (true) {
      if (vertex + 1 >= count) {
        reachedEnd = true;
        break;
      }
      const TPoint next = points[vertex + 1];
      const double d = std::hypot(next.X - x, next.Y - y);
      // With 10 pixels to go, the points (0,0), (4,0), (4,20) use up 4 on the first segment and
      // stop 6 into the second, at (4,6). A repeated point has d = 0 and is taken here, which
      // keeps the division below from meeting zero.
      if (d <= remaining) {
        remaining -= d;
        x = next.X;
        y = next.Y;
        ++vertex;
        piece.push_back(next);
        continue;
      }
      x += (next.X - x) * remaining / d;
      y += (next.Y - y) * remaining / d;
      piece.push_back(rounded(x, y));
      break;
    }
    if (piece.size() < 2)
      break; // the previous piece ended on the last point
    // The colour goes by k, not by the place in the pattern: with three elements the second round
    // starts with a gap.
    pieces.Add(piece, colors[k % 2]);
  }
  pieces.End();
}
