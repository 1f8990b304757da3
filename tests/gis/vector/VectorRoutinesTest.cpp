#include "gis/core/GisPointsAndExtents.h"
#include "gis/vector/GisLayerVectorRoutines.h"
#include "gis/vector/GisShapeArc.h"
#include "gis/vector/GisShapePolygon.h"

#include <gtest/gtest.h>

namespace {

// Outer square 0..10 and a square island 20..30 beside it, plus a hole 4..6 in the first.
std::unique_ptr<TGIS_ShapePolygon> polygonForRoutineTests()
{
  auto polygon = std::make_unique<TGIS_ShapePolygon>();
  const std::vector<std::vector<TGIS_Point>> rings = {
      {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{4, 4}, {4, 6}, {6, 6}, {6, 4}}, {{20, 0}, {30, 0}, {30, 10}, {20, 10}}};
  for (const auto &ring : rings) {
    polygon->AddPart();
    for (const TGIS_Point &p : ring)
      polygon->AddPoint(p);
  }
  return polygon;
}

} // namespace

TEST(VectorRoutines, PointInPolygonByTheEvenOddRule)
{
  const auto polygonOwner = polygonForRoutineTests();
  const auto &polygon = *polygonOwner;
  struct Case
  {
    TGIS_Point ptg;
    std::int32_t part;
    bool inside;
  };
  const Case cases[] = {
      {{2, 2}, -1, true},   {{5, 5}, -1, false}, // in the hole: two rings flip twice
      {{5, 5}, 1, true},    {{25, 5}, -1, true},  {{25, 5}, 0, false}, {{25, 5}, 2, true},
      {{15, 5}, -1, false}, {{2, 2}, 3, false},   // a part past the last
      {{0, 5}, -1, true},   {{10, 5}, -1, false}, // the left edge counts in, the right one out
  };
  for (const Case &c : cases)
    EXPECT_EQ(GisPointInPolygonPart(c.ptg, &polygon, c.part), c.inside) << c.ptg.X << "," << c.ptg.Y << " " << c.part;
  EXPECT_EQ(GisPointInPolygon(TGIS_Point{25, 5}, &polygon), true);
}

TEST(VectorRoutines, PointInPolygonOfOtherShapes)
{
  TGIS_ShapeArc arc;
  arc.AddPart();
  arc.AddPoint(TGIS_Point{0, 0});
  arc.AddPoint(TGIS_Point{10, 10});
  EXPECT_FALSE(GisPointInPolygon(TGIS_Point{5, 5}, &arc));
  EXPECT_FALSE(GisPointInPolygon(TGIS_Point{5, 5}, nullptr));

  // A polygon collapsed to one point holds that exact point only.
  TGIS_ShapePolygon dot;
  dot.AddPart();
  dot.AddPoint(TGIS_Point{3, 3});
  EXPECT_TRUE(GisPointInPolygon(TGIS_Point{3, 3}, &dot));
  EXPECT_FALSE(GisPointInPolygon(TGIS_Point{3, 3.0000001}, &dot));
}

TEST(VectorRoutines, SegmentsCrossAndMeetingPoints)
{
  struct Case
  {
    TGIS_Point a1, a2, b1, b2;
    bool cross;
    TGIS_Point meeting;
  };
  const Case cases[] = {
      {{0, 0}, {10, 10}, {0, 10}, {10, 0}, true, {5, 5}},
      {{0, 0}, {10, 0}, {10, 0}, {10, 5}, true, {10, 0}},  // meeting at an end
      {{0, 0}, {10, 0}, {11, -1}, {11, 1}, false, {0, 0}}, // beyond the first segment's end
      {{0, 0}, {10, 0}, {0, 1}, {10, 1}, false, {0, 0}},   // parallel
      {{0, 0}, {10, 0}, {2, 0}, {8, 0}, false, {0, 0}},    // overlapping but parallel
  };
  for (const Case &c : cases) {
    EXPECT_EQ(GisSegmentsCross(c.a1, c.a2, c.b1, c.b2), c.cross);
    TGIS_Point meeting{-1, -1};
    EXPECT_EQ(GisSegmentsIntersection(c.a1, c.a2, c.b1, c.b2, meeting), c.cross);
    if (c.cross) {
      EXPECT_TRUE(GisIsSamePoint(meeting, c.meeting)) << meeting.X << "," << meeting.Y;
    }
  }
  EXPECT_TRUE(GisPointInExtent(TGIS_Point{10, 0}, TGIS_Extent{0, 0, 10, 10}));
  EXPECT_FALSE(GisPointInExtent(TGIS_Point{10.5, 0}, TGIS_Extent{0, 0, 10, 10}));
}
