#include "platform/gdi/GdiBits.h"
#include "platform/gdi/GdiDeviceContext.h"
#include "platform/gdi/GdiDraw.h"
#include "platform/gdi/GdiRegions.h"
#include "platform/gdi/GdiSurface.h"

#include <QImage>

#include <gtest/gtest.h>

// A surface made for a screen of device-pixel ratio 2 holds twice the pixels in each direction;
// everyone drawing and blitting on it counts in logical pixels.

namespace {

// 40 x 30 logical pixels at ratio 2, white with a red square at logical (10, 10)-(20, 20).
QImage RatioTwoImageWithRedSquare()
{
  QImage image(80, 60, QImage::Format_RGB32);
  image.setDevicePixelRatio(2);
  image.fill(Qt::white);
  Gdi::TSurface surface(&image);
  HDC dc = Gdi::CreateDC(&surface);
  HBRUSH red = Gdi::CreateSolidBrush(RGB(255, 0, 0));
  Gdi::FillRect(dc, {10, 10, 20, 20}, red);
  Gdi::DeleteObject(red);
  Gdi::DeleteDC(dc);
  return image;
}

bool IsRedForPixelRatioTest(const QImage &_image, int _x, int _y)
{
  return _image.pixelColor(_x, _y) == QColor(Qt::red);
}

} // namespace

TEST(GdiPixelRatio, ASurfaceAnswersItsSizeClipAndResolutionInLogicalPixels)
{
  for (double ratio : {1.0, 2.0, 1.5}) {
    SCOPED_TRACE(ratio);
    QImage image(QSize(40, 30) * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    Gdi::TSurface surface(&image);
    EXPECT_EQ(surface.Size(), QSize(40, 30));
    EXPECT_DOUBLE_EQ(surface.DevicePixelRatio(), ratio);
    HDC dc = Gdi::CreateDC(&surface);
    EXPECT_EQ(Gdi::GetDeviceCaps(dc, HORZRES), 40);
    EXPECT_EQ(Gdi::GetDeviceCaps(dc, VERTRES), 30);
    TRect box;
    EXPECT_EQ(Gdi::GetClipBox(dc, box), SIMPLEREGION);
    EXPECT_EQ(box.Right, 40);
    EXPECT_EQ(box.Bottom, 30);
    Gdi::DeleteDC(dc);
  }
}

TEST(GdiPixelRatio, PhysicalRectanglesOfNeighboursStayNeighboursAtAFractionalRatio)
{
  QImage image(60, 45, QImage::Format_RGB32);
  image.setDevicePixelRatio(1.5);
  Gdi::TSurface surface(&image);
  const QRect left = surface.PhysicalRect(QRect(0, 0, 3, 3));
  const QRect right = surface.PhysicalRect(QRect(3, 0, 3, 3));
  EXPECT_EQ(left.right() + 1, right.left());
  EXPECT_EQ(left.width() + right.width(), 9);
}

TEST(GdiPixelRatio, BlitsReadTheLogicalRectangleOfTheSource)
{
  QImage source = RatioTwoImageWithRedSquare();
  Gdi::TSurface sourceSurface(&source);
  HDC from = Gdi::CreateDC(&sourceSurface);

  // Onto a plain surface: the logical square comes out whole, at logical size, and nothing else.
  QImage plain(40, 30, QImage::Format_RGB32);
  plain.fill(Qt::black);
  Gdi::TSurface plainSurface(&plain);
  HDC onPlain = Gdi::CreateDC(&plainSurface);
  EXPECT_TRUE(Gdi::BitBlt(onPlain, 0, 0, 30, 30, from, 5, 5, SRCCOPY));
  plainSurface.End();
  EXPECT_FALSE(IsRedForPixelRatioTest(plain, 4, 4));
  EXPECT_TRUE(IsRedForPixelRatioTest(plain, 5, 5));
  EXPECT_TRUE(IsRedForPixelRatioTest(plain, 14, 14));
  EXPECT_FALSE(IsRedForPixelRatioTest(plain, 15, 15));

  // Stretched to twice its size.
  plain.fill(Qt::black);
  EXPECT_TRUE(Gdi::StretchBlt(onPlain, 0, 0, 20, 20, from, 10, 10, 10, 10, SRCCOPY));
  plainSurface.End();
  EXPECT_TRUE(IsRedForPixelRatioTest(plain, 0, 0));
  EXPECT_TRUE(IsRedForPixelRatioTest(plain, 19, 19));
  EXPECT_FALSE(IsRedForPixelRatioTest(plain, 20, 20));

  // Within the one surface (a copy of what was there), logical (10, 10) to logical (25, 0).
  EXPECT_TRUE(Gdi::BitBlt(from, 25, 0, 10, 10, from, 10, 10, SRCCOPY));
  sourceSurface.End();
  EXPECT_TRUE(IsRedForPixelRatioTest(source, 50, 0));
  EXPECT_TRUE(IsRedForPixelRatioTest(source, 69, 19));
  EXPECT_FALSE(IsRedForPixelRatioTest(source, 70, 19));
  EXPECT_FALSE(IsRedForPixelRatioTest(source, 69, 20));
  // The square itself is still where it was.
  EXPECT_TRUE(IsRedForPixelRatioTest(source, 20, 20));
  EXPECT_TRUE(IsRedForPixelRatioTest(source, 39, 39));

  Gdi::DeleteDC(onPlain);
  Gdi::DeleteDC(from);
}

TEST(GdiPixelRatio, APlainSourceBlitsOntoARatioTwoSurfaceAtLogicalPlaces)
{
  QImage plain(20, 20, QImage::Format_RGB32);
  plain.fill(Qt::red);
  Gdi::TSurface plainSurface(&plain);
  HDC from = Gdi::CreateDC(&plainSurface);
  QImage target(80, 60, QImage::Format_RGB32);
  target.setDevicePixelRatio(2);
  target.fill(Qt::white);
  Gdi::TSurface targetSurface(&target);
  HDC onTarget = Gdi::CreateDC(&targetSurface);
  EXPECT_TRUE(Gdi::BitBlt(onTarget, 5, 5, 10, 10, from, 0, 0, SRCCOPY));
  targetSurface.End();
  EXPECT_FALSE(IsRedForPixelRatioTest(target, 9, 9));
  EXPECT_TRUE(IsRedForPixelRatioTest(target, 10, 10));
  EXPECT_TRUE(IsRedForPixelRatioTest(target, 29, 29));
  EXPECT_FALSE(IsRedForPixelRatioTest(target, 30, 30));
  Gdi::DeleteDC(onTarget);
  Gdi::DeleteDC(from);
}
