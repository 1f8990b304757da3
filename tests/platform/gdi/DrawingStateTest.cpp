/*
 * Draws small shapes through device contexts into in-memory images and reads the pixels back, to
 * prove that a changed brush, pen, raster mode or background reaches the very next shape.
 * TwoContexts puts two contexts on one surface, so state set through one can be told from state
 * left by the other. The first test makes one change between two squares; the second alternates
 * solid and dashed pens and compares pixel rows as text. The surface is ended before its pixels
 * are read, and contexts are deleted before the brushes and pens they last selected.
 */
#include "platform/gdi/GdiDeviceContext.h"
#include "platform/gdi/GdiDraw.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/gdi/GdiText.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// A device context sets the painter's pen and brush only when they changed since it last drew:
// every way of changing them in between must still show in the next shape.

namespace {

constexpr int CellSize = 10;
constexpr COLORREF Red = RGB(255, 0, 0);
constexpr COLORREF Green = RGB(0, 255, 0);
constexpr COLORREF Blue = RGB(0, 0, 255);
constexpr COLORREF White = RGB(255, 255, 255);

// A filled square in cell number `cell`, outlined with the selected pen.
void SquareInCell(HDC dc, int cell)
{
  const int left = cell * CellSize;
  // The corners stay inside the cell, so a square cannot spill into its neighbours: cell 2 runs
  // from (21, 1) to (28, 8).
  const TPoint square[] = {{left + 1, 1}, {left + 8, 1}, {left + 8, 8}, {left + 1, 8}};
  Gdi::Polygon(dc, square, 4);
}

COLORREF CellCentre(const QImage &image, int cell)
{
  // Offset 4 is well inside the square's span of 1 to 8, so no edge is sampled; for cell 1 this
  // reads pixel (14, 4).
  const QRgb pixel = image.pixel(cell * CellSize + 4, 4);
  return RGB(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

struct TwoContexts
{
  TwoContexts() : image(CellSize * 8, CellSize, QImage::Format_RGB32), surface(&image)
  {
    image.fill(Qt::white);
    first = Gdi::CreateDC(&surface);
    second = Gdi::CreateDC(&surface);
    // With no outline, the sampled colour depends on the brush and raster mode alone, or on the
    // white background where nothing is filled.
    for (HDC dc : {first, second})
      Gdi::SelectObject(dc, static_cast<HPEN>(Gdi::GetStockObject(Gdi::NULL_PEN)));
  }
  ~TwoContexts()
  {
    // The contexts go first, so that no brush is deleted while one of them still has it selected.
    Gdi::DeleteDC(first);
    Gdi::DeleteDC(second);
    for (HBRUSH brush : brushes)
      Gdi::DeleteObject(brush);
  }
  // The fixture owns the brush and deletes it in its destructor. A case that deletes one itself
  // must put a replacement in the same slot, or the old handle would be deleted twice.
  HBRUSH Brush(COLORREF color)
  {
    brushes.push_back(Gdi::CreateSolidBrush(color));
    return brushes.back();
  }
  const QImage &Image()
  {
    // Ending the surface does not finish the test: a case may read here and then draw its second
    // square.
    surface.End();
    return image;
  }

  // Must stay declared before the surface, which takes its address: members are built in this
  // order and destroyed in reverse.
  QImage image;
  Gdi::TSurface surface;
  HDC first = nullptr;
  HDC second = nullptr;
  std::vector<HBRUSH> brushes;
};

} // namespace

TEST(GdiDrawingState, EachShapeDrawsWithWhatIsSelectedWhenItIsDrawn)
{
  // Each case draws a red square first, then changes something and draws its second square in
  // cell 1, whose centre must show the colour given.
  const struct {
    std::string Change;
    std::function<void(TwoContexts &)> Between;
    COLORREF Expected;
  } cases[] = {
      {"another brush selected", [](TwoContexts &t) { Gdi::SelectObject(t.first, t.Brush(Blue)); }, Blue},
      {"the clear brush selected",
       [](TwoContexts &t) { Gdi::SelectObject(t.first, static_cast<HBRUSH>(Gdi::GetStockObject(Gdi::NULL_BRUSH))); },
       White},
      {"a black raster mode", [](TwoContexts &t) { Gdi::SetROP2(t.first, R2_BLACK); }, RGB(0, 0, 0)},
      {"the other context drew green",
       [](TwoContexts &t) {
         // The second context draws in cell 2, clear of both checked cells; the first must still
         // use its own red brush afterwards.
         Gdi::SelectObject(t.second, t.Brush(Green));
         SquareInCell(t.second, 2);
       },
       Red},
      {"a rectangle filled with a brush of its own",
       [](TwoContexts &t) { Gdi::FillRect(t.first, {20, 0, 30, 10}, t.Brush(Green)); }, Red},
      {"text drawn", [](TwoContexts &t) { Gdi::TextOutW(t.first, 20, 0, QStringLiteral("x")); }, Red},
      {"the pixels read in between", [](TwoContexts &t) { t.Image(); }, Red},
      {"the same brush selected again", [](TwoContexts &t) { Gdi::SelectObject(t.first, t.Brush(Red)); }, Red},
      {"the brush freed and a new one, maybe at its address, selected",
       [](TwoContexts &t) {
         // Selecting the white brush releases the red one before it is deleted. If the green brush
         // then gets the same address, a comparison of addresses with the last brush drawn would
         // see no change and paint red.
         Gdi::SelectObject(t.first, static_cast<HBRUSH>(Gdi::GetStockObject(Gdi::WHITE_BRUSH)));
         Gdi::DeleteObject(t.brushes.front());
         t.brushes.front() = Gdi::CreateSolidBrush(Green);
         Gdi::SelectObject(t.first, t.brushes.front());
       },
       Green},
      {"another brush and then the first again",
       [](TwoContexts &t) {
         const HBRUSH red = t.brushes.front();
         Gdi::SelectObject(t.first, t.Brush(Blue));
         // Blue is really drawn here, so going back to red is a second change and not one that
         // cancels out before any shape.
         SquareInCell(t.first, 2);
         Gdi::SelectObject(t.first, red);
       },
       Red},
  };
  for (const auto &c : cases) {
    TwoContexts t;
    Gdi::SelectObject(t.first, t.Brush(Red));
    SquareInCell(t.first, 0);
    c.Between(t);
    SquareInCell(t.first, 1);
    // Cell 0 is checked as well, to show that the first square was red and that the change left it
    // alone.
    EXPECT_EQ(CellCentre(t.Image(), 0), Red) << c.Change;
    EXPECT_EQ(CellCentre(t.Image(), 1), c.Expected) << c.Change;
  }
}

namespace {

// A row of pixels as '#' where the colour is, '.' elsewhere.
std::string RowOf(const QImage &image, int y, int from, int to, COLORREF color)
{
  std::string row;
  for (int x = from; x <= to; ++x) {
    const QRgb pixel = image.pixel(x, y);
    row += RGB(qRed(pixel), qGreen(pixel), qBlue(pixel)) == color ? '#' : '.';
  }
  return row;
}

} // namespace

TEST(GdiDrawingState, AnOpaqueBackgroundShowsInTheGapsOfDashedPensAndNowhereElse)
{
  // The same lines and polygons on an opaque and a transparent background, with pens that take
  // turns: only the dashed one paints its gaps, in the background colour.
  for (const int mode : {OPAQUE, TRANSPARENT}) {
    QImage image(60, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    Gdi::TSurface surface(&image);
    HDC dc = Gdi::CreateDC(&surface);
    Gdi::SetBkMode(dc, mode);
    Gdi::SetBkColor(dc, Green);
    const LOGBRUSH blue = {BS_SOLID, Blue, 0};
    const std::uint32_t dashes[] = {4, 4};
    // Flat caps keep each dash to its four pixels. On the line from x 20 the dashes cover 20 to 23
    // and 28 to 31, and the gaps 24 to 27 and 32 to 35.
    HPEN dashed = Gdi::ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, 1, blue, 2, dashes);
    HPEN solid = Gdi::CreatePen(PS_SOLID, 1, Red);
    HBRUSH fill = Gdi::CreateSolidBrush(Blue);
    Gdi::SelectObject(dc, fill);
    // The second round repeats everything ten pixels lower, so the dashed pen's background must be
    // dropped for the solid pen and then brought back.
    for (int round = 0; round < 2; ++round) {
      const int y = 2 + round * 10;
      Gdi::SelectObject(dc, solid);
      Gdi::MoveToEx(dc, 0, y, nullptr);
      // GDI lines leave out their end point, so this one covers x 0 to 15, the span read back
      // below.
      Gdi::LineTo(dc, 16, y);
      Gdi::SelectObject(dc, dashed);
      const TPoint line[] = {{20, y}, {36, y}};
      Gdi::Polyline(dc, line, 2);
      Gdi::SelectObject(dc, solid);
      const TPoint square[] = {{40, y}, {46, y}, {46, y + 6}, {40, y + 6}};
      Gdi::Polygon(dc, square, 4);
    }
    Gdi::DeleteDC(dc);
    surface.End();
    for (const int y : {2, 12}) {
      EXPECT_EQ(RowOf(image, y, 0, 15, Red), "################") << mode;
      EXPECT_EQ(RowOf(image, y, 20, 35, Blue), "####....####....") << mode;
      EXPECT_EQ(RowOf(image, y, 20, 35, Green), mode == OPAQUE ? "....####....####" : "................") << mode;
      // This row cuts through the square's sides: red at x 40 and 46, blue from 41 to 45,
      // whichever background mode is set.
      EXPECT_EQ(RowOf(image, y + 3, 39, 47, Red), ".#.....#.") << mode;
      EXPECT_EQ(RowOf(image, y + 3, 39, 47, Blue), "..#####..") << mode;
    }
    Gdi::DeleteObject(dashed);
    Gdi::DeleteObject(solid);
    Gdi::DeleteObject(fill);
  }
}
