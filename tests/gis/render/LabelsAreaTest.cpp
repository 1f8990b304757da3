/*
 * Checks the register that decides whether a map label may be placed, finds labels by point and
 * remembers texts already shown. Small tests fix single rules: touching counts as collision, the
 * view limits labels only in a full paint, and a near-identical rectangle is accepted again in a
 * partial one. A randomised test then feeds the same sequence of requests to the register and to a
 * plain linear scan and compares every answer. Both keep state from earlier requests, so the order
 * of calls is part of each expectation. The last tests cover how label text is passed on to the
 * canvas.
 */
#include "gis/render/GisLabelsArea.h"
#include "gis/viewer/GisViewer.h"
#include "tests/support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

// A viewer whose drawing state and visible extent a test sets directly.
class TLabelsAreaTestViewer : public TGIS_Viewer
{
public:
  // The drawing state is set directly, so a test can pick a paint mode and zoom without running a
  // paint.
  explicit TLabelsAreaTestViewer(const TGIS_Extent &visible, double zoom, bool fullPaint) : visible(visible)
  {
    FZoom = zoom;
    FFullPaint = fullPaint;
  }
  TGIS_Extent GetVisibleExtent() const override { return visible; }
  void SetIncremental(bool value) { FInIncrementalPaint = value; }

private:
  TGIS_Extent visible;
};

// The register as a plain scan in placing order, without any index: what every answer of the
// indexed register must equal.
class TLinearLabelsOracle
{
public:
  explicit TLinearLabelsOracle(const TGIS_Viewer *viewer) : viewer(viewer) {}

  bool Allocate(const TGIS_Extent &e, std::uint64_t layer, std::int32_t uid)
  {
    // This test must come first. Comparisons with NaN are false, so such a rectangle would appear
    // to overlap nothing and would be stored.
    if (!(std::isfinite(e.XMin) && std::isfinite(e.YMin) && std::isfinite(e.XMax) && std::isfinite(e.YMax)))
      return false;
    // Labels are held to the view only in a full paint that is not incremental. Edges lying
    // exactly on the view border are accepted.
    if (viewer && viewer->FullPaint() && !viewer->InIncrementalPaint()) {
      const TGIS_Extent v = viewer->VisibleExtent();
      if (!(e.XMin >= v.XMin && e.XMax <= v.XMax && e.YMin >= v.YMin && e.YMax <= v.YMax))
        return false;
    }
    for (const TGIS_ExtentUid &r : items) {
      // The comparisons include equality, so rectangles that merely share an edge or a corner
      // overlap.
      if (e.XMax >= r.XMin && e.XMin <= r.XMax && e.YMax >= r.YMin && e.YMin <= r.YMax) {
        if (viewer && !viewer->FullPaint()) {
          // Half a pixel in map units, for example 0.25 at zoom 2. In a partial paint a label
          // placed earlier comes round again, and its rectangle has to be recognised despite small
          // differences.
          const double t = 0.5 / viewer->Zoom();
          // The first overlapping rectangle in placing order settles the answer, and later ones
          // are not looked at. A match returns true without storing the rectangle a second time.
          return std::abs(e.XMin - r.XMin) <= t && std::abs(e.XMax - r.XMax) <= t && std::abs(e.YMin - r.YMin) <= t &&
                 std::abs(e.YMax - r.YMax) <= t;
        }
        return false;
      }
    }
    items.push_back({e.XMin, e.YMin, e.XMax, e.YMax, layer, uid});
    return true;
  }
  // Edges count as hits, and -1 means that no label of the layer covers the point.
  std::int32_t FindShape(const TGIS_Point &p, std::uint64_t layer) const
  {
    for (const TGIS_ExtentUid &r : items)
      if (r.Layer == layer && p.X >= r.XMin && p.X <= r.XMax && p.Y >= r.YMin && p.Y <= r.YMax)
        return r.Uid;
    return -1;
  }

  std::vector<TGIS_ExtentUid> items;

private:
  const TGIS_Viewer *viewer;
};

const TGIS_Extent LabelsTestView{0, 0, 1000, 700};

} // namespace

TEST(LabelsArea, TouchingRectanglesCollideOnEverySide)
{
  const TGIS_Extent placed{10, 10, 20, 20};
  // Four neighbours sharing a full edge, then two that meet the placed rectangle in a single
  // corner.
  const std::vector<TGIS_Extent> touching = {
      {20, 10, 30, 20}, {0, 10, 10, 20}, {10, 20, 20, 30}, {10, 0, 20, 10}, {20, 20, 30, 30}, {0, 0, 10, 10}};
  for (const TGIS_Extent &other : touching) {
    // A new register for each neighbour keeps one case from blocking the next.
    TGIS_LabelsArea area;
    ASSERT_TRUE(area.Allocate(placed, 1, 1));
    EXPECT_FALSE(area.Allocate(other, 1, 2)) << other.XMin << " " << other.YMin;
    // A gap of 0.001 is enough to be placed. The count of two below also shows that the refused
    // neighbour left no record.
    EXPECT_TRUE(area.Allocate({20.001, 20.001, 30, 30}, 1, 3));
    EXPECT_EQ(area.Items().size(), 2u);
  }
}

TEST(LabelsArea, InFullPaintARectangleReachingOutsideTheViewIsRefusedAndNotRecorded)
{
  TLabelsAreaTestViewer viewer(LabelsTestView, 1, true);
  TGIS_LabelsArea area(&viewer);
  // There is no tolerance at the view border: a millionth of a unit beyond it is refused.
  EXPECT_FALSE(area.Allocate({990, 10, 1000.000001, 20}, 1, 1));
  EXPECT_FALSE(area.Allocate({-1e-9, 10, 10, 20}, 1, 1));
  EXPECT_TRUE(area.Items().empty());
  // Borders belong to the view.
  EXPECT_TRUE(area.Allocate({990, 690, 1000, 700}, 1, 1));
  // In an incremental paint the view does not limit labels.
  viewer.SetIncremental(true);
  EXPECT_TRUE(area.Allocate({-50, -50, -40, -40}, 1, 2));
  EXPECT_EQ(area.Items().size(), 2u);
}

TEST(LabelsArea, OutsideFullPaintTheSameRectangleWithinHalfAPixelCountsAsPlaced)
{
  // Zoom 4: half a pixel is 0.125 map units.
  TLabelsAreaTestViewer viewer(LabelsTestView, 4, false);
  TGIS_LabelsArea area(&viewer);
  const TGIS_Extent box{100, 100, 150, 120};
  EXPECT_TRUE(area.Allocate(box, 1, 1));
  // The repeated request succeeds, but the register still holds one item at the end.
  EXPECT_TRUE(area.Allocate(box, 1, 1));
  // A shift of 0.1 lies within 0.125 on every edge; the next line shifts by 0.2 and is an ordinary
  // collision.
  EXPECT_TRUE(area.Allocate({100.1, 100.1, 150.1, 120.1}, 1, 1));
  EXPECT_FALSE(area.Allocate({100.2, 100, 150.2, 120}, 1, 1));
  EXPECT_EQ(area.Items().size(), 1u);
}

TEST(LabelsArea, WithoutViewerTheSameRectangleCollidesTheSecondTime)
{
  TGIS_LabelsArea area;
  // Without a viewer there is no view to stay inside, so this size is accepted, and no paint mode
  // that would let the repeat pass.
  const TGIS_Extent box{-5000, -5000, 5000, 5000};
  EXPECT_TRUE(area.Allocate(box, 1, 1));
  EXPECT_FALSE(area.Allocate(box, 1, 1));
  EXPECT_EQ(area.Items().size(), 1u);
}

TEST(LabelsArea, RectanglesWithCoordinatesThatAreNotFiniteAreRefused)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  TGIS_LabelsArea area;
  // Covers NaN and infinity in single edges, an unbounded rectangle, and NaN in both y edges.
  for (const TGIS_Extent &bad : {TGIS_Extent{nan, 0, 1, 1}, TGIS_Extent{0, 0, inf, 1}, TGIS_Extent{-inf, -inf, inf, inf},
                                 TGIS_Extent{0, nan, 1, nan}})
    EXPECT_FALSE(area.Allocate(bad, 1, 1));
  // One bad corner has to spoil the whole rectangle. A plain minimum or maximum could silently
  // skip the NaN and leave a valid-looking box.
  EXPECT_FALSE(area.AllocateEx({0, 0}, {1, nan}, {1, 1}, {0, 1}, 1, 1));
  EXPECT_TRUE(area.Items().empty());
  // The unit square would collide with several of the refused rectangles, so placing it shows that
  // they left nothing behind.
  EXPECT_TRUE(area.Allocate({0, 0, 1, 1}, 1, 1));
}

TEST(LabelsArea, AllocateExPlacesTheBoundingRectangleOfTheFourCorners)
{
  TGIS_LabelsArea area;
  // A box turned by 45 degrees.
  EXPECT_TRUE(area.AllocateEx({0, 5}, {5, 10}, {10, 5}, {5, 0}, 7, 3));
  ASSERT_EQ(area.Items().size(), 1u);
  const TGIS_ExtentUid &item = area.Items()[0];
  // The smallest and largest coordinates of the four corners give 0, 0, 10, 10.
  EXPECT_EQ((std::vector<double>{item.XMin, item.YMin, item.XMax, item.YMax}), (std::vector<double>{0, 0, 10, 10}));
  EXPECT_EQ(item.Layer, 7u);
  EXPECT_EQ(item.Uid, 3);
  // Its corner region, outside the turned box but inside the rectangle, is taken.
  EXPECT_FALSE(area.Allocate({0.5, 0.5, 1, 1}, 7, 4));
}

TEST(LabelsArea, FindShapeAnswersTheFirstPlacedLabelOfTheLayer)
{
  TLabelsAreaTestViewer viewer(LabelsTestView, 1, false);
  TGIS_LabelsArea area(&viewer);
  // Two overlapping rectangles never both get placed, so "the first placed" is checked against
  // the linear scan below; here the layer number decides.
  ASSERT_TRUE(area.Allocate({10, 10, 50, 30}, 1, 11));
  ASSERT_TRUE(area.Allocate({60, 10, 90, 30}, 2, 21));
  std::int32_t uid = 0;
  // The point is the upper corner of the label, so edges count as part of it.
  EXPECT_TRUE(area.FindShape({50, 30}, 1, uid));
  EXPECT_EQ(uid, 11);
  // The point lies in a label of layer 2 but layer 1 is asked. The failed search overwrites the
  // earlier uid with -1, so an old answer cannot linger.
  EXPECT_FALSE(area.FindShape({70, 20}, 1, uid));
  EXPECT_EQ(uid, -1);
  EXPECT_TRUE(area.FindShape({70, 20}, 2, uid));
  EXPECT_EQ(uid, 21);

  EXPECT_FALSE(area.FindShape({55, 20}, 1, uid));
  EXPECT_EQ(uid, -1);
}

TEST(LabelsArea, ResetFreesEveryTextAndRectangle)
{
  TGIS_LabelsArea area;
  area.AddDuplicated(QStringLiteral("Spain"));
  ASSERT_TRUE(area.Allocate({0, 0, 10, 10}, 1, 1));
  area.Reset();
  EXPECT_FALSE(area.IsDuplicated(QStringLiteral("Spain")));
  // The same rectangle collided without a reset in the earlier test, so success here means the old
  // one is gone. The search below shows that the lookup works again after the reset.
  EXPECT_TRUE(area.Allocate({0, 0, 10, 10}, 1, 1));
  std::int32_t uid = 0;
  EXPECT_TRUE(area.FindShape({5, 5}, 1, uid));
}

TEST(LabelsArea, DuplicatesIgnoreLetterCaseAlsoBeyondAscii)
{
  TGIS_LabelsArea area;
  area.AddDuplicated(QStringLiteral("CÔTE"));
  // Adding the same text in another letter case must do no harm.
  area.AddDuplicated(QStringLiteral("côte"));
  EXPECT_TRUE(area.IsDuplicated(QStringLiteral("côte")));
  EXPECT_TRUE(area.IsDuplicated(QStringLiteral("Côte")));
  // Only letter case is ignored; a different accent makes a different text.
  EXPECT_FALSE(area.IsDuplicated(QStringLiteral("cote")));
  area.AddDuplicated(QStringLiteral("ÅLAND"));
  EXPECT_TRUE(area.IsDuplicated(QStringLiteral("åland")));
}

// Thousands of seeded random rectangles (some huge, some degenerate, many touching on a coarse
// grid) and points: every answer of the indexed register is the linear scan's.
TEST(LabelsArea, IndexedRegisterAnswersAsTheLinearScan)
{
  struct Setup
  {
    const char *name;
    bool viewer;
    bool fullPaint;
  };
  for (const Setup setup : {Setup{"no viewer", false, false}, Setup{"full paint", true, true},
                            Setup{"partial paint", true, false}}) {
    TLabelsAreaTestViewer viewer(LabelsTestView, 2, setup.fullPaint);
    // The viewer always exists, but in the first setup the register and the scan both get null and
    // must skip every viewer rule.
    TGIS_Viewer *owner = setup.viewer ? &viewer : nullptr;
    TGIS_LabelsArea area(owner);
    TLinearLabelsOracle oracle(owner);
    // A fixed seed gives the same requests on each run, so a failing step number can be
    // reproduced.
    std::mt19937 random(73);
    // Out of twenty kinds, 0 is a huge box, 1 to 7 lie on the grid, 8 is a single point and the
    // other eleven are ordinary boxes.
    std::uniform_int_distribution<int> kind(0, 19);
    // The range goes 100 units and more beyond the view, so the full paint setup also meets boxes
    // that must be refused.
    std::uniform_real_distribution<double> position(-100, 1100);
    std::uniform_int_distribution<int> grid(-10, 110);
    std::uniform_real_distribution<double> size(0, 60);
    std::uniform_int_distribution<int> layer(1, 3);
    for (int step = 0; step < 4000; ++step) {
      TGIS_Extent box{};
      const int k = kind(random);
      if (k == 0) {
        // Huge: many cells.
        const double x = position(random), y = position(random);
        box = {x, y, x + 900, y + 600};
      } else if (k < 8) {
        // On a 10-unit grid, so that edges often touch exactly.
        const double x = grid(random) * 10.0, y = grid(random) * 10.0;
        // The width is 10, 20 or 30 depending on the kind; k = 5 gives 10 * (1 + 2) = 30.
        box = {x, y, x + 10 * (1 + k % 3), y + 10};
      } else if (k == 8) {
        const double x = position(random), y = position(random);
        box = {x, y, x, y};
      } else {
        const double x = position(random), y = position(random);
        box = {x, y, x + size(random), y + size(random) / 3};
      }
      const std::uint64_t l = std::uint64_t(layer(random));
      // Both sides store the box on success, so one different answer would make later ones differ
      // too. The assertion therefore stops at the first, and the step serves as uid to identify
      // the label.
      ASSERT_EQ(area.Allocate(box, l, step), oracle.Allocate(box, l, step)) << setup.name << " step " << step;
      if (step % 4 == 0) {
        // For the kinds below 8 the point is on the grid as well, so it often falls exactly on an
        // edge or corner.
        const TGIS_Point p = k < 8 ? TGIS_Point{grid(random) * 10.0, grid(random) * 10.0}
                                   : TGIS_Point{position(random), position(random)};
        const std::uint64_t asked = std::uint64_t(layer(random));
        std::int32_t uid = 0;
        const bool found = area.FindShape(p, asked, uid);
        const std::int32_t expected = oracle.FindShape(p, asked);
        ASSERT_EQ(uid, expected) << setup.name << " step " << step;
        ASSERT_EQ(found, expected >= 0);
      }
    }
    ASSERT_EQ(area.Items().size(), oracle.items.size()) << setup.name;
    // Guards against a run in which nearly everything is refused and the comparison proves little.
    EXPECT_GT(area.Items().size(), 100u) << setup.name;
  }
}

TEST(LabelsAreaText, MeasuresWithoutDrawingAndDrawsWithTheGivenTurnAndShadow)
{
  TRecordingCanvas canvas(200, 100);
  canvas.Font()->SetSize(10);
  const TSize size = TGIS_LabelsArea::TextExtent(canvas, QStringLiteral("Norway"), TSize{150, 40}, gisLabelAlignmentCenter);
  auto calls = canvas.CallsNamed(QStringLiteral("DrawText"), true);
  ASSERT_EQ(calls.size(), 1u);
  // rect 0,0,150,40; alignment 2; origin 0,0; no shadow; measuring only.
  EXPECT_EQ(calls[0].Ints, (std::vector<std::int64_t>{0, 0, 150, 40, 2, 0, 0, 0, 0}));
  EXPECT_EQ(calls[0].Reals, (std::vector<double>{0}));
  EXPECT_GT(size.cx, 20);
  EXPECT_LT(size.cx, 150);
  EXPECT_GT(size.cy, 8);
  // The recorded call alone does not show that nothing was painted, so a pixel near the origin is
  // checked as well.
  EXPECT_EQ(canvas.Image().pixel(5, 5), QColor(Qt::white).rgb());

  canvas.Clear();
  TGIS_LabelsArea::TextOut(canvas, QStringLiteral("Norway"), TRect{10, 20, 10 + size.cx, 20 + size.cy}, true,
                           gisLabelAlignmentFollow, 0.5, TPoint{60, 50});
  calls = canvas.CallsNamed(QStringLiteral("DrawText"), true);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Ints[4], 0);
  // These are the origin of the turn, the shadow flag and the drawing flag; the last was 0 when
  // measuring.
  EXPECT_EQ((std::vector<std::int64_t>{calls[0].Ints[5], calls[0].Ints[6], calls[0].Ints[7], calls[0].Ints[8]}),
            (std::vector<std::int64_t>{60, 50, 1, 1}));
  EXPECT_EQ(calls[0].Reals, (std::vector<double>{0.5}));
}

TEST(LabelsAreaText, AlignmentCodesOfTheCanvas)
{
  EXPECT_EQ(TGIS_LabelsArea::CanvasAlignment(gisLabelAlignmentLeftJustify), 1);
  EXPECT_EQ(TGIS_LabelsArea::CanvasAlignment(gisLabelAlignmentCenter), 2);
  EXPECT_EQ(TGIS_LabelsArea::CanvasAlignment(gisLabelAlignmentRightJustify), 3);
  // Single and follow share the code for one line of text, because the canvas receives the turn as
  // a separate angle.
  EXPECT_EQ(TGIS_LabelsArea::CanvasAlignment(gisLabelAlignmentSingle), 0);
  EXPECT_EQ(TGIS_LabelsArea::CanvasAlignment(gisLabelAlignmentFollow), 0);
}
