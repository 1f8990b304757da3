/*
 * Builds regions from paths and rectangles, combines them, and checks their shape and how they
 * limit drawing. A path becomes a region by beginning it, drawing, ending it and converting it,
 * which uses the path up. Kinds, bounding boxes and point tests show the geometry, while pixel
 * colours show clipping and blitting. Regions are independent of the context that made them, so
 * each test deletes those it receives. The last test puts two contexts on one surface and checks
 * that the clip of one does not bind the other.
 */
#include "platform/gdi/GdiBits.h"
#include "platform/gdi/GdiDeviceContext.h"
#include "platform/gdi/GdiDraw.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/GdiRegions.h"
#include "platform/gdi/GdiSurface.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// A ring 0..30 with a hole 10..20, the hole wound the same way as the ring or the other way.
HRGN RingRegion(int fillMode, bool holeReversed)
{
  QImage image(40, 40, QImage::Format_BGR888);
  Gdi::TSurface surface(&image);
  HDC dc = Gdi::CreateDC(&surface);
  const TPoint points[] = {{0, 0},   {30, 0},  {30, 30}, {0, 30},
                           {10, 10}, {20, 10}, {20, 20}, {10, 20}};
  // Exchanging the second and fourth corners reverses the winding of the same square: (10, 10),
  // (10, 20), (20, 20), (20, 10).
  TPoint hole[4] = {points[4], points[5], points[6], points[7]};
  if (holeReversed)
    std::swap(hole[1], hole[3]);
  const TPoint all[] = {points[0], points[1], points[2], points[3], hole[0], hole[1], hole[2], hole[3]};
  const std::int32_t counts[] = {4, 4};
  // The mode must be set before the conversion, since PathToRegion uses it to decide which points
  // are inside.
  Gdi::SetPolyFillMode(dc, fillMode);
  Gdi::BeginPath(dc);
  Gdi::PolyPolygon(dc, all, counts, 2);
  Gdi::EndPath(dc);
  HRGN region = Gdi::PathToRegion(dc);
  Gdi::DeleteDC(dc);
  return region;
}

} // namespace

TEST(GdiRegions, APathWithAHoleGivesARegionWithTheHoleByTheFillMode)
{
  // Alternate mode counts crossings, so the hole stays open with either winding. Winding mode adds
  // up directions: at (15, 15) a reversed hole gives 1 - 1 = 0, which is outside, and one wound
  // like the ring gives 1 + 1 = 2, which is inside.
  const struct {
    int FillMode;
    bool HoleReversed;
    bool Hole;
  } cases[] = {
      {ALTERNATE, false, true},
      {ALTERNATE, true, true},
      {WINDING, true, true},
      {WINDING, false, false},
  };
  for (const auto &c : cases) {
    HRGN region = RingRegion(c.FillMode, c.HoleReversed);
    ASSERT_NE(region, nullptr);
    EXPECT_TRUE(region->Region().contains(QPoint(5, 5)));
    EXPECT_FALSE(region->Region().contains(QPoint(30, 30))) << "right and bottom edges are outside";
    EXPECT_EQ(region->Region().contains(QPoint(15, 15)), !c.Hole) << c.FillMode << " " << c.HoleReversed;
    // A ring with an open hole cannot be a single rectangle; with the hole filled it is just the
    // square from 0 to 30. The bounding box is the same for both.
    const int kind = c.Hole ? COMPLEXREGION : SIMPLEREGION;
    EXPECT_EQ(Gdi::RegionKind(region->Region()), kind);
    TRect box;
    EXPECT_EQ(Gdi::GetRgnBox(region, box), kind);
    EXPECT_EQ(box.Right, 30);
    Gdi::DeleteObject(region);
  }
}

TEST(GdiRegions, WideningFollowsThePenAndEmptyPathsGiveNoRegion)
{
  QImage image(40, 40, QImage::Format_BGR888);
  Gdi::TSurface surface(&image);
  HDC dc = Gdi::CreateDC(&surface);
  EXPECT_EQ(Gdi::PathToRegion(dc), nullptr) << "no path recorded";

  HPEN pen = Gdi::CreatePen(PS_SOLID, 6, 0);
  Gdi::SelectObject(dc, pen);
  Gdi::BeginPath(dc);
  Gdi::MoveToEx(dc, 5, 20, nullptr);
  Gdi::LineTo(dc, 35, 20);
  Gdi::EndPath(dc);
  // A bare line encloses no area. Widening turns it into the outline of the stroke the selected
  // pen would draw, so a pen of width 6 gives a band 6 high.
  EXPECT_TRUE(Gdi::WidenPath(dc));
  HRGN band = Gdi::PathToRegion(dc);
  ASSERT_NE(band, nullptr);
  TRect box;
  Gdi::GetRgnBox(band, box);
  EXPECT_EQ(box.Bottom - box.Top, 6);
  EXPECT_EQ(Gdi::PathToRegion(dc), nullptr) << "the path is used up";

  Gdi::BeginPath(dc);
  Gdi::EndPath(dc);
  EXPECT_EQ(Gdi::PathToRegion(dc), nullptr) << "an empty path";
  // Left and right are both 5, so the region has no width, and its box comes back with a right
  // edge of 0 rather than 5.
  HRGN empty = Gdi::CreateRectRgn(5, 5, 5, 9);
  EXPECT_EQ(Gdi::GetRgnBox(empty, box), NULLREGION);
  EXPECT_EQ(box.Right, 0);
  Gdi::DeleteObject(empty);
  Gdi::DeleteObject(band);
  Gdi::DeleteDC(dc);
  Gdi::DeleteObject(pen);
  // Deleting a stock object is refused and reported as false.
  EXPECT_FALSE(Gdi::DeleteObject(Gdi::GetStockObject(Gdi::BLACK_PEN)));
}

TEST(GdiRegions, ClipRegionsCombineAndBoundDrawing)
{
  QImage image(40, 40, QImage::Format_BGR888);
  image.fill(Qt::white);
  Gdi::TSurface surface(&image);
  HDC dc = Gdi::CreateDC(&surface);
  HRGN left = Gdi::CreateRectRgn(0, 0, 10, 40);
  HRGN right = Gdi::CreateRectRgn(30, 0, 40, 40);
  Gdi::SelectClipRgn(dc, left);
  // The union is two separate strips, hence a complex region, while its box spans 0 to 40 with the
  // gap included.
  Gdi::ExtSelectClipRgn(dc, right, RGN_OR);
  TRect box;
  EXPECT_EQ(Gdi::GetClipBox(dc, box), COMPLEXREGION);
  EXPECT_EQ(box.Left, 0);
  EXPECT_EQ(box.Right, 40);
  HBRUSH red = Gdi::CreateSolidBrush(RGB(255, 0, 0));
  // The fill asks for the whole image, so white at x 20 can only come from the gap in the clip.
  Gdi::FillRect(dc, {0, 0, 40, 40}, red);
  surface.End();
  EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(20, 5), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(35, 5), QColor(Qt::red));
  Gdi::DeleteObject(red);
  Gdi::DeleteObject(left);
  Gdi::DeleteObject(right);
  Gdi::DeleteDC(dc);
}

TEST(GdiRegions, AreasUnitedLaterEqualTheUnionMadeAtOnce)
{
  // Overlapping and separate squares, some empty, added one by one in both ways.
  HRGN eager = Gdi::CreateRectRgn(0, 0, 0, 0);
  HRGN later = Gdi::CreateRectRgn(2, 2, 4, 4);
  // Gives the eager region the same starting square as the other, so both begin equal.
  Gdi::CombineRgn(eager, eager, later, RGN_OR);
  for (int i = 0; i < 37; ++i) {
    // Every fifth square is empty. The others are 5 wide and move 3 to the right each time, so i =
    // 1 spans x 3 to 8 and overlaps i = 2 at 6 to 11, while the skipped i = 4 leaves a gap between
    // 14 and 15.
    HRGN square = i % 5 == 4 ? Gdi::CreateRectRgn(7, 7, 7, 7) : Gdi::CreateRectRgn(i * 3, i % 7, i * 3 + 5, i % 7 + 5);
    Gdi::CombineRgn(eager, eager, square, RGN_OR);
    Gdi::UniteRgnLater(later, square);
    // The square is gone before the later region is read, so the pending addition must hold the
    // area itself and not the handle.
    Gdi::DeleteObject(square);
    if (i == 20) {
      // A read between additions sees every area so far.
      TRect eagerBox;
      TRect laterBox;
      EXPECT_EQ(Gdi::GetRgnBox(later, laterBox), Gdi::GetRgnBox(eager, eagerBox));
      EXPECT_EQ(laterBox.Right, eagerBox.Right);
    }
  }
  EXPECT_EQ(later->Region(), eager->Region());
  // Set afresh, the pending areas are gone.
  Gdi::CombineRgn(later, eager, nullptr, RGN_COPY);
  // Uniting a region with itself must leave it as it was.
  Gdi::UniteRgnLater(later, later);
  EXPECT_EQ(later->Region(), eager->Region());
  Gdi::DeleteObject(eager);
  Gdi::DeleteObject(later);
}

TEST(GdiSurface, TwoContextsOnOneSurfaceKeepTheirOwnState)
{
  QImage image(20, 10, QImage::Format_BGR888);
  image.fill(Qt::white);
  Gdi::TSurface surface(&image);
  HDC clipped = Gdi::CreateDC(&surface);
  HDC whole = Gdi::CreateDC(&surface);
  Gdi::IntersectClipRect(clipped, 0, 0, 5, 10);
  HBRUSH blue = Gdi::CreateSolidBrush(RGB(0, 0, 255));
  HBRUSH red = Gdi::CreateSolidBrush(RGB(255, 0, 0));
  Gdi::FillRect(clipped, {0, 0, 20, 10}, blue);
  Gdi::FillRect(whole, {10, 0, 20, 10}, red);
  // The clipped context draws again after the other one, so its own clip must be back in force.
  Gdi::FillRect(clipped, {0, 5, 20, 10}, red);
  surface.End();
  EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::blue));
  EXPECT_EQ(image.pixelColor(7, 2), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(15, 2), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(2, 7), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(7, 7), QColor(Qt::white));

  // A blit within the one surface reads what was there before it.
  EXPECT_TRUE(Gdi::BitBlt(whole, 5, 0, 10, 10, whole, 0, 0, SRCCOPY));
  surface.End();
  // The copy moves everything 5 to the right: x 7 takes the blue of x 2, and x 12 takes the white
  // x 7 had before. A blit reading its own output could turn x 12 blue.
  EXPECT_EQ(image.pixelColor(7, 2), QColor(Qt::blue));
  EXPECT_EQ(image.pixelColor(12, 2), QColor(Qt::white));
  Gdi::DeleteObject(blue);
  Gdi::DeleteObject(red);
  Gdi::DeleteDC(clipped);
  Gdi::DeleteDC(whole);
}
