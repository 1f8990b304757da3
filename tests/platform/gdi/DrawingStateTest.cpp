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
  const TPoint square[] = {{left + 1, 1}, {left + 8, 1}, {left + 8, 8}, {left + 1, 8}};
  Gdi::Polygon(dc, square, 4);
}

COLORREF CellCentre(const QImage &image, int cell)
{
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
    for (HDC dc : {first, second})
      Gdi::SelectObject(dc, static_cast<HPEN>(Gdi::GetStockObject(Gdi::NULL_PEN)));
  }
  ~TwoContexts()
  {
    Gdi::DeleteDC(first);
    Gdi::DeleteDC(second);
    for (HBRUSH brush : brushes)
      Gdi::DeleteObject(brush);
  }
  HBRUSH Brush(COLORREF color)
  {
    brushes.push_back(Gdi::CreateSolidBrush(color));
    return brushes.back();
  }
  const QImage &Image()
  {
    surface.End();
    return image;
  }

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
         Gdi::SelectObject(t.second, t.Brush(Green));
         SquareInCell(t.second, 2);
       },
       Red},
      {"a rectangle filled with a brush of its own",
       [](TwoContexts &t) { Gdi::FillRect(t.first, {20, 0, 30, 10}, t.Brush(Green)); }, Red},
      {"text drawn", [](TwoContexts &t) { Gdi::TextOutW(t.first, 20, 0, QStringLiteral("x")); }, Red},
      {"the pixels read in between", [](TwoContexts &t) { t.Image(); }, Red},
      {"the same brush selected again", [](TwoContexts &t) { Gdi::SelectObject(t.first, t.Brush(Red)); }, Red},
  };
  for (const auto &c : cases) {
    TwoContexts t;
    Gdi::SelectObject(t.first, t.Brush(Red));
    SquareInCell(t.first, 0);
    c.Between(t);
    SquareInCell(t.first, 1);
    EXPECT_EQ(CellCentre(t.Image(), 0), Red) << c.Change;
    EXPECT_EQ(CellCentre(t.Image(), 1), c.Expected) << c.Change;
  }
}
