/*
 * Exercises arc shapes: which points a part keeps, what clipping leaves of it, and what lengths,
 * distances, centroids and hit tests answer. Most arcs come from plain point lists through
 * ShapeFromPartsForTests::ArcOf; results are read back with FlatPointsOf and compared as text, so
 * a mismatch prints the coordinates of both sides. The 3D clip test builds its arc point by point,
 * as the flat lists carry no Z or M. Each test makes its own shapes, so the order of the tests
 * does not matter.
 */
#include "gis/core/GisPointsAndExtents.h"
#include "gis/vector/GisShapeArc.h"
#include "gis/vector/GisShapeMultiPoint.h"
#include "gis/vector/GisShapePoint.h"
#include "gis/vector/GisShapePolygon.h"
#include "tests/gis/vector/ShapeFromParts.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ArcParts = ShapeFromPartsForTests::FlatParts;

std::string describeArcParts(const ArcParts &parts)
{
  std::string text;
  for (const auto &part : parts) {
    text += "(";
    for (const TGIS_Point &p : part)
      text += std::to_string(p.X) + " " + std::to_string(p.Y) + ", ";
    text += ") ";
  }
  return text;
}

} // namespace

// One point is stored twice, and the next point takes the place of the copy. With {a, a, b} the
// second a leaves {a, a}, and b still replaces its copy. Once the two points differ, a repeat is
// kept, as in {a, b, b}.
TEST(ShapeArc, AddPointKeepsTwoPointsPerPartAndDropsTheSingleCopy)
{
  const TGIS_Point a{1, 1};
  const TGIS_Point b{4, 5};
  struct Case
  {
    std::vector<TGIS_Point> added;
    std::vector<TGIS_Point> stored;
  };
  const Case cases[] = {
      {{a}, {a, a}},
      {{a, b}, {a, b}},
      {{a, a, b}, {a, b}},
      {{a, b, b}, {a, b, b}},
  };
  for (const Case &c : cases) {
    const auto arcOwner = ShapeFromPartsForTests::ArcOf({c.added});
    const auto &arc = *arcOwner;
    EXPECT_EQ(describeArcParts(ShapeFromPartsForTests::FlatPointsOf(arc)), describeArcParts({c.stored}));
  }
}

TEST(ShapeArc, ClippingFollowsTheRectangleRules)
{
  const TGIS_Extent rectangle{0, 0, 10, 10};
  struct Case
  {
    const char *name;
    ArcParts arc;
    ArcParts clipped;
  };
  // The cut points follow from the slopes. In the corner case (5, 5) to (2, -5) reaches y = 0
  // halfway, at x = 3.5, and (-5, 2) to (5, 6) reaches x = 0 halfway, at y = 4.
  const Case cases[] = {
      {"inside, unclipped copy", {{{1, 1}, {5, 5}}, {{2, 8}, {3, 9}, {4, 7}}}, {{{1, 1}, {5, 5}}, {{2, 8}, {3, 9}, {4, 7}}}},
      {"crossing line cut at both edges", {{{-5, 5}, {15, 5}}}, {{{0, 5}, {10, 5}}}},
      {"entering line", {{{-5, 5}, {5, 5}}}, {{{0, 5}, {5, 5}}}},
      // The middle segment runs along the bottom edge: it goes, and the arc falls in two.
      {"segment on the boundary splits",
       {{{2, 5}, {2, 0}, {8, 0}, {8, 5}, {15, 5}}},
       {{{2, 5}, {2, 0}}, {{8, 0}, {8, 5}, {10, 5}}}},
      // A diagonal miss past the lower-left corner adds that corner; it lies on the boundary
      // between the exit and the re-entry, so the runs along the edges drop out.
      {"diagonal miss past a corner", {{{5, 5}, {2, -5}, {-5, 2}, {5, 6}}}, {{{5, 5}, {3.5, 0}}, {{0, 4}, {5, 6}}}},
      // Outside throughout: the corners it passes lie on the boundary and make no part.
      {"corner runs give no part", {{{-5, -5}, {15, -5}, {15, 15}}}, {}},
  };
  for (const Case &c : cases) {
    const auto arcOwner = ShapeFromPartsForTests::ArcOf(c.arc);
    const auto &arc = *arcOwner;
    const auto copy = arc.ClipToExtent(rectangle, false);
    // An arc with nothing left gives a null pointer, not an empty shape, so an empty expected list
    // has to be handled before the dereference below.
    if (c.clipped.empty()) {
      EXPECT_EQ(copy, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(copy, nullptr) << c.name;
    EXPECT_EQ(describeArcParts(ShapeFromPartsForTests::FlatPointsOf(*copy)), describeArcParts(c.clipped)) << c.name;
  }
}

TEST(ShapeArc, ClipToExtent3DGivesComputedPointsTheStartsZAndM)
{
  TGIS_ShapeArc arc(gisDimensionXYZM);
  arc.AddPart();
  arc.AddPoint3D(TGIS_Point3D{-5, 5, 1, 2});
  arc.AddPoint3D(TGIS_Point3D{5, 5, 3, 4});
  const auto copy = arc.ClipToExtent3D(TGIS_Extent3D{0, 0, -100, -100, 10, 10, 100, 100}, false);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Dimension(), gisDimensionXYZM);
  // The cut lies halfway along the segment. Interpolated Z and M would be 2 and 3; the expected 1
  // and 2 are those of the start.
  EXPECT_TRUE(GisIsSamePoint3D(copy->GetPoint3D(0, 0), TGIS_Point3D{0, 5, 1, 2}));
  EXPECT_TRUE(GisIsSamePoint3D(copy->GetPoint3D(0, 1), TGIS_Point3D{5, 5, 3, 4}));
}

TEST(ShapeArc, LengthsDistancesAndCentroid)
{
  // Part 0 measures 5 + 6 = 11 and part 1 measures 2. There is no part 2, and its length is 0
  // rather than an error.
  const auto arcOwner = ShapeFromPartsForTests::ArcOf({{{0, 0}, {3, 4}, {3, 10}}, {{20, 0}, {20, 2}}});
  const auto &arc = *arcOwner;
  EXPECT_EQ(arc.Length(), 13);
  EXPECT_EQ(arc.PartLength(0), 11);
  EXPECT_EQ(arc.PartLength(1), 2);
  EXPECT_EQ(arc.PartLength(2), 0);
  EXPECT_EQ(arc.Area(), 0);
  // Half of 13 lies 1.5 along the second segment.
  EXPECT_TRUE(GisIsSamePoint(arc.Centroid(), TGIS_Point{3, 5.5}));

  TGIS_Point nearest{0, 0};
  // The call also fills nearest: (5, 7) falls square onto the vertical segment x = 3 at y = 7.
  EXPECT_DOUBLE_EQ(arc.Distance2Part(TGIS_Point{5, 7}, 0, 0, nearest), 2);
  EXPECT_TRUE(GisIsSamePoint(nearest, TGIS_Point{3, 7}));
  EXPECT_DOUBLE_EQ(arc.Distance(TGIS_Point{21, 1}, 0), 1);
}

TEST(ShapeArc, CommonPointsAndCircles)
{
  const auto arcOwner = ShapeFromPartsForTests::ArcOf({{{0, 0}, {10, 0}}});
  const auto &arc = *arcOwner;
  TGIS_ShapePoint onIt;
  onIt.AddPart();
  onIt.AddPoint(TGIS_Point{4, 0});
  TGIS_ShapePoint onTheExtension;
  onTheExtension.AddPart();
  onTheExtension.AddPoint(TGIS_Point{12, 0});
  const auto crossingOwner = ShapeFromPartsForTests::ArcOf({{{5, -5}, {5, 5}}});
  const auto &crossing = *crossingOwner;
  const auto apartOwner = ShapeFromPartsForTests::ArcOf({{{5, 1}, {5, 5}}});
  const auto &apart = *apartOwner;
  EXPECT_TRUE(arc.IsCommonPoint(&onIt));
  EXPECT_FALSE(arc.IsCommonPoint(&onTheExtension));
  EXPECT_TRUE(arc.IsCommonPoint(&crossing));
  EXPECT_FALSE(arc.IsCommonPoint(&apart));

  // Touching counts: the line is exactly 3 from the centre. For the full test below, both ends lie
  // exactly 5 away.
  EXPECT_TRUE(arc.IsInsideCircle(TGIS_Point{5, 3}, 3, gisInsideTypePartial));
  EXPECT_FALSE(arc.IsInsideCircle(TGIS_Point{5, 3}, 2.9, gisInsideTypePartial));
  EXPECT_TRUE(arc.IsInsideCircle(TGIS_Point{5, 0}, 5, gisInsideTypeFull));
  EXPECT_FALSE(arc.IsInsideCircle(TGIS_Point{5, 0}, 4.9, gisInsideTypeFull));
}

TEST(ShapeArc, MeasuresWithoutACoordinateSystemAnswerMinusOne)
{
  const auto arcOwner = ShapeFromPartsForTests::ArcOf({{{0, 0}, {3, 4}}});
  const auto &arc = *arcOwner;
  EXPECT_EQ(arc.LengthCS(), -1);
  EXPECT_EQ(arc.PartLengthCS(0), -1);
  EXPECT_EQ(arc.AreaCS(), -1);
}
