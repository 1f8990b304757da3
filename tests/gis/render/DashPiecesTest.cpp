/*
 * Checks that dash pieces collected through TGIS_DashPieces leave exactly the pixels that drawing
 * them one after another leaves. WindingLines makes repeatable random lines already cut into
 * pieces, and Draw paints the same set either way onto a fresh white bitmap, so two images can be
 * compared whole. A second test pins down which transforms let a canvas report that it draws on
 * the pixel grid.
 */
#include "gis/render/GisDashPieces.h"
#include "gis/render/GisGdi32.h"
#include "platform/vcl/Bitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using TPieces = std::vector<std::vector<TPoint>>;

// Dash pieces along random winding lines that often turn back and cross themselves, with pieces
// of one to fifteen pixels cut at rounded points as a dash pattern cuts them.
std::vector<TPieces> WindingLines(std::uint64_t seed, int count)
{
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> position(10, 110), step(1, 25), piece(1, 15);
  std::normal_distribution<double> turn(0, 1.2);
  std::vector<TPieces> lines;
  for (int l = 0; l < count; ++l) {
    std::vector<TPoint> vertices;
    double x = position(random), y = position(random), heading = position(random);
    // Vertices may leave the 120-pixel bitmap or go negative, as nothing clamps the walk.
    for (int v = 0; v < 12; ++v) {
      vertices.push_back({static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))});
      heading += turn(random);
      const double s = step(random);
      x += s * std::cos(heading);
      y += s * std::sin(heading);
    }
    TPieces pieces;
    std::size_t vertex = 0;
    // The cutting position stays unrounded, and only stored points are rounded, so errors don't
    // build up along the line. Each piece starts at the point where the one before ended.
    double px = vertices[0].X, py = vertices[0].Y;
    while (vertex + 1 < vertices.size()) {
      std::vector<TPoint> current = {{static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py))}};
      double remaining = piece(random);
      while (vertex + 1 < vertices.size()) {
        const TPoint next = vertices[vertex + 1];
        const double d = std::hypot(next.X - px, next.Y - py);
        // Also takes repeated vertices (d = 0), so the division below always has d above zero.
        if (d <= remaining) {
          remaining -= d;
          px = next.X;
          py = next.Y;
          ++vertex;
          current.push_back(next);
          continue;
        }
        // From (10, 10) towards (20, 10) with 4 remaining, d is 10 and the cut falls at (14, 10),
        // where the next piece begins.
        px += (next.X - px) * remaining / d;
        py += (next.Y - py) * remaining / d;
        current.push_back({static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py))});
        break;
      }
      if (current.size() >= 2)
        pieces.push_back(std::move(current));
    }
    lines.push_back(std::move(pieces));
  }
  return lines;
}

struct DashCase
{
  TPixelFormat Format;
  int Width;
  // Even white on the white bitmap matters: a gap piece crossing an earlier red one erases it, so
  // a wrong order shows.
  TColor Gap;
  bool Shifted; // a whole-pixel shift of the world transform
  bool Turned;  // a turning transform: drawn piece by piece
};

QImage Draw(const DashCase &c, const std::vector<TPieces> &lines, bool grouped)
{
  TBitmap bitmap(120, 120, c.Format);
  bitmap.ImageForWriting().fill(Qt::white);
  TGIS_GDI32 canvas(&bitmap);
  if (c.Shifted)
    canvas.SetTransformation(0, 3, -2);
  if (c.Turned)
    canvas.SetTransformation(0.3, 2, 1);
  const TColor colors[2] = {clRed, c.Gap};
  TGIS_DashPieces pieces;
  for (const TPieces &line : lines) {
    // Begin and End enclose one line at a time, so grouping never reaches across lines; in the
    // ungrouped run they enclose no pieces.
    pieces.Begin(&canvas, c.Width);
    for (std::size_t k = 0; k < line.size(); ++k) {
      if (grouped) {
        pieces.Add(line[k], colors[k % 2]);
      } else {
        canvas.SetSymbolLinePen(colors[k % 2], c.Width, 1);
        canvas.Polyline(line[k], static_cast<int>(line[k].size()));
      }
    }
    pieces.End();
  }
  if (c.Shifted || c.Turned)
    canvas.ResetTransformation();
  // A deep copy, as the bitmap dies on return.
  return bitmap.Image().copy();
}

} // namespace

TEST(DashPieces, GroupedByColourTheyGiveThePixelsOfDrawingThemInTurn)
{
  const DashCase cases[] = {
      {pf24bit, 1, clWhite, false, false}, {pf32bit, 1, clWhite, false, false}, {pf24bit, 0, clBlue, false, false},
      {pf32bit, 1, clBlue, true, false},   {pf24bit, 1, clBlue, false, true},   {pf24bit, 3, clBlue, false, false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
      // Six cases are fewer than the factor 7919, so no two runs share a seed.
      const std::vector<TPieces> lines = WindingLines(seed * 7919 + i, 20);
      const QImage inTurn = Draw(cases[i], lines, false);
      const QImage grouped = Draw(cases[i], lines, true);
      ASSERT_EQ(grouped, inTurn) << "case " << i << ", seed " << seed;
    }
  }
}

TEST(DashPieces, OnlyACanvasDrawingStraightOntoItsPixelsAllowsGrouping)
{
  TBitmap bitmap(20, 20, pf24bit);
  TGIS_GDI32 canvas(&bitmap);
  EXPECT_TRUE(canvas.DrawsOnPixelGrid());
  canvas.SetTransformation(0, 4, 5);
  EXPECT_TRUE(canvas.DrawsOnPixelGrid()) << "a shift by whole pixels";
  canvas.SetTransformation(0.5, 0, 0);
  EXPECT_FALSE(canvas.DrawsOnPixelGrid()) << "turned";
  // One reset for each of the two SetTransformation calls above.
  canvas.ResetTransformation();
  canvas.ResetTransformation();
  EXPECT_TRUE(canvas.DrawsOnPixelGrid());
}
