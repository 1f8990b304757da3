#include "platform/gdi/GdiDeviceContext.h"
#include "platform/gdi/GdiDraw.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/GdiSurface.h"

#include <QImage>

#include <gtest/gtest.h>

#include <climits>

// Rectangles whose corners lie far outside the surface, as a map zoomed far in fills its
// background in map pixels: the part on the surface is filled or framed as for a near one.

namespace {

constexpr int FarWidth = 40;
constexpr int FarHeight = 20;
constexpr QRgb FarRed = 0xFFFF0000;

class FarRectangles : public ::testing::Test
{
protected:
  FarRectangles() : image(FarWidth, FarHeight, QImage::Format_RGB32), surface(&image)
  {
    image.fill(Qt::white);
    dc = Gdi::CreateDC(&surface);
    brush = Gdi::CreateSolidBrush(RGB(255, 0, 0));
  }
  ~FarRectangles() override
  {
    Gdi::DeleteDC(dc);
    Gdi::DeleteObject(brush);
  }

  // The surface's pixels, once its painter has ended.
  const QImage &Drawn()
  {
    surface.End();
    return image;
  }
  // How many pixels of the surface the brush painted.
  int PaintedPixels()
  {
    int painted = 0;
    for (int y = 0; y < FarHeight; ++y)
      for (int x = 0; x < FarWidth; ++x)
        painted += Drawn().pixel(x, y) == FarRed ? 1 : 0;
    return painted;
  }

  QImage image;
  Gdi::TSurface surface;
  HDC dc = nullptr;
  HBRUSH brush = nullptr;
};

} // namespace

TEST_F(FarRectangles, AFillFromEndToEndOfTheIntegerRangeCoversTheSurface)
{
  const struct
  {
    const char *name;
    TRect rect;
  } cases[] = {
      {"whole range", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}},
      {"far left and top", {INT_MIN, INT_MIN, FarWidth, FarHeight}},
      {"far right and bottom", {0, 0, INT_MAX, INT_MAX}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    image.fill(Qt::white);
    EXPECT_EQ(Gdi::FillRect(dc, c.rect, brush), 1);
    EXPECT_EQ(PaintedPixels(), FarWidth * FarHeight);
  }
}

TEST_F(FarRectangles, AFrameWhoseSidesLieFarOutsideShowsOnlyTheSidesOnTheSurface)
{
  // Top and bottom sides cross the surface; the left and right ones lie far beyond it.
  EXPECT_EQ(Gdi::FrameRect(dc, {INT_MIN, 2, INT_MAX, 8}, brush), 1);
  EXPECT_EQ(PaintedPixels(), 2 * FarWidth);
  EXPECT_EQ(Drawn().pixel(0, 2), FarRed);
  EXPECT_EQ(Drawn().pixel(FarWidth - 1, 7), FarRed);
  EXPECT_NE(Drawn().pixel(0, 3), FarRed);
}
