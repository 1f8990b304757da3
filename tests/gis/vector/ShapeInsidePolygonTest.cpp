/*
 * Checks which shapes count as inside a polygon, with answers worked out by hand for full, partial
 * and centroid tests. A helper builds each shape from lists of 2D points, and the tests pass the
 * result to IsInsidePolygon or directly to the topology engine. The main table runs points, lines
 * and polygons against a square with a hole. Later tests cover empty, null and degenerate shapes,
 * and relation patterns shorter than nine characters.
 */
#include "gis/vector/GisShapeArc.h"
#include "gis/vector/GisShapeMultiPoint.h"
#include "gis/vector/GisShapePoint.h"
#include "gis/vector/GisShapePolygon.h"
#include "gis/vector/GisTopology.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using InsideTestRings = std::vector<std::vector<TGIS_Point>>;

// Types other than point, multipoint and arc become polygons. Rings are passed on as given, so the
// callers here leave out the closing point.
std::unique_ptr<TGIS_Shape> shapeForInsideTest(TGIS_ShapeType type, const InsideTestRings &parts)
{
  std::unique_ptr<TGIS_Shape> shape;
  switch (type) {
  case gisShapeTypePoint:
    shape = std::make_unique<TGIS_ShapePoint>();
    break;
  case gisShapeTypeMultiPoint:
    shape = std::make_unique<TGIS_ShapeMultiPoint>();
    break;
  case gisShapeTypeArc:
    shape = std::make_unique<TGIS_ShapeArc>();
    break;
  default:
    shape = std::make_unique<TGIS_ShapePolygon>();
    break;
  }
  for (const auto &part : parts) {
    shape->AddPart();
    for (const TGIS_Point &p : part)
      shape->AddPoint(p);
  }
  return shape;
}

} // namespace

// The frame: the square 0..10 with the hole 4..6, both in the same orientation, so that only
// nesting tells the hole.
TEST(ShapeInsidePolygon, HandCheckedCasesAgainstAPolygonWithAHole)
{
  // The material is the square without its middle: (2, 2) lies in it and (5, 5) does not.
  const auto frame = shapeForInsideTest(
      gisShapeTypePolygon, {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{4, 4}, {6, 4}, {6, 6}, {4, 6}}});
  struct Case
  {
    const char *name;
    TGIS_ShapeType type;
    InsideTestRings parts;
    // Full asks that nothing of the shape lies outside the frame, while partial asks for shared
    // interior. Neither follows from the other.
    bool full;
    bool partial;
  };
  // The lines along an edge are full but not partial: they never leave the frame, yet touch just
  // its boundary. The line from (1, 5) to (9, 5) is the reverse, since x from 4 to 6 lies in the
  // hole. The polygon filling the hole shares edges with the frame but no area, so it fails both.
  const Case cases[] = {
      {"point inside", gisShapeTypePoint, {{{2, 2}}}, true, true},
      {"point in the hole", gisShapeTypePoint, {{{5, 5}}}, false, false},
      // A point is tested by the even-odd rule whatever the inside type: of two opposite edges
      // the left (and bottom) one counts as inside, the right (and top) one as outside.
      {"point on the outer left edge", gisShapeTypePoint, {{{0, 5}}}, true, true},
      {"point on the outer right edge", gisShapeTypePoint, {{{10, 5}}}, false, false},
      {"point on the hole's left edge", gisShapeTypePoint, {{{4, 5}}}, false, false},
      {"point on the hole's right edge", gisShapeTypePoint, {{{6, 5}}}, true, true},
      {"points inside and in the hole", gisShapeTypeMultiPoint, {{{2, 2}, {5, 5}}}, false, true},
      {"points inside and on the edge", gisShapeTypeMultiPoint, {{{2, 2}, {0, 5}}}, true, true},
      {"line inside", gisShapeTypeArc, {{{1, 1}, {3, 3}}}, true, true},
      {"line across the hole", gisShapeTypeArc, {{{1, 5}, {9, 5}}}, false, true},
      {"line along the outer edge", gisShapeTypeArc, {{{0, 0}, {0, 10}}}, true, false},
      {"line along the hole's edge", gisShapeTypeArc, {{{4, 4}, {6, 4}}}, true, false},
      {"line leaving", gisShapeTypeArc, {{{5, 8}, {15, 8}}}, false, true},
      {"polygon inside", gisShapeTypePolygon, {{{1, 1}, {3, 1}, {3, 3}, {1, 3}}}, true, true},
      {"polygon filling the hole", gisShapeTypePolygon, {{{4, 4}, {6, 4}, {6, 6}, {4, 6}}}, false, false},
      {"polygon over everything", gisShapeTypePolygon, {{{-1, -1}, {11, -1}, {11, 11}, {-1, 11}}}, false, true},
      {"polygon touching outside", gisShapeTypePolygon, {{{10, 0}, {12, 0}, {12, 2}, {10, 2}}}, false, false},
  };
  for (const Case &c : cases) {
    const auto shape = shapeForInsideTest(c.type, c.parts);
    EXPECT_EQ(shape->IsInsidePolygon(frame.get(), gisInsideTypeFull), c.full) << c.name;
    // The row's name goes into the message, because a failed row does not stop the others.
    EXPECT_EQ(shape->IsInsidePolygon(frame.get(), gisInsideTypePartial), c.partial) << c.name;
  }
}

TEST(ShapeInsidePolygon, CentroidTestsAPointAtTheCentroid)
{
  const auto frame = shapeForInsideTest(
      gisShapeTypePolygon, {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{4, 4}, {6, 4}, {6, 6}, {4, 6}}});
  // The centroid of (1, 1) and (9, 9) is (5, 5), in the hole, so the answer is no although both
  // points lie in the material.
  EXPECT_FALSE(shapeForInsideTest(gisShapeTypeMultiPoint, {{{1, 1}, {9, 9}}})
                   ->IsInsidePolygon(frame.get(), gisInsideTypeCentroid));
  // Here the centroid is (2, 2), clear of the hole.
  EXPECT_TRUE(shapeForInsideTest(gisShapeTypeMultiPoint, {{{1, 1}, {3, 3}}})
                  ->IsInsidePolygon(frame.get(), gisInsideTypeCentroid));
}

TEST(ShapeInsidePolygon, EmptyOrMissingShapesAreNeverInside)
{
  // The line does lie within this square, so the false answers below come from the null or empty
  // shape and not from the positions.
  const auto frame = shapeForInsideTest(gisShapeTypePolygon, {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
  const auto line = shapeForInsideTest(gisShapeTypeArc, {{{1, 1}, {3, 3}}});
  TGIS_ShapePolygon empty;
  EXPECT_FALSE(line->IsInsidePolygon(nullptr, gisInsideTypeFull));
  EXPECT_FALSE(line->IsInsidePolygon(&empty, gisInsideTypePartial));
  // The empty polygon now stands as the tested shape instead of the container; both roles must
  // give false.
  EXPECT_FALSE(empty.IsInsidePolygon(frame.get(), gisInsideTypePartial));
}

TEST(ShapeInsidePolygon, DegenerateGeometryIsRepairedOrAnswersFalse)
{
  // A bow tie crosses itself: the engine calls it invalid; the repaired form is two triangles.
  const auto bowTie = shapeForInsideTest(gisShapeTypePolygon, {{{0, 0}, {10, 10}, {10, 0}, {0, 10}}});
  // The ring's diagonals cross at (5, 5), which leaves one triangle at the left and one at the
  // right. (1, 5) falls in the left one, while (5, 1) falls in the open gap below the crossing.
  const auto nearLeft = shapeForInsideTest(gisShapeTypePoint, {{{1, 5}}});
  const auto nearBottom = shapeForInsideTest(gisShapeTypePoint, {{{5, 1}}});
  EXPECT_TRUE(nearLeft->IsInsidePolygon(bowTie.get(), gisInsideTypePartial));
  EXPECT_FALSE(nearBottom->IsInsidePolygon(bowTie.get(), gisInsideTypePartial));
  // A polygon of one repeated point has no area at all.
  const auto dot = shapeForInsideTest(gisShapeTypePolygon, {{{3, 3}, {3, 3}, {3, 3}}});
  // A container without area must give a plain false and not an exception.
  EXPECT_FALSE(nearLeft->IsInsidePolygon(dot.get(), gisInsideTypeFull));
}

TEST(Topology, ShortPatternsArePaddedWithAnything)
{
  const auto frame = shapeForInsideTest(gisShapeTypePolygon, {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
  const auto line = shapeForInsideTest(gisShapeTypeArc, {{{1, 1}, {3, 3}}});
  TGIS_Topology topology;
  // Padded to nine places, this asks just that the two interiors meet.
  EXPECT_TRUE(topology.Relate(line.get(), frame.get(), QStringLiteral("T")));
  // The exact matrix of a line within a polygon: the interiors share a line (1), the line's ends
  // lie in the polygon's interior (0), and the line's exterior meets the polygon's interior in an
  // area (2), its boundary in a line (1) and its exterior in an area (2).
  EXPECT_TRUE(topology.Relate(line.get(), frame.get(), QStringLiteral("1FF0FF212")));
  // The first F demands that the interiors do not meet, but the line runs through the square.
  EXPECT_FALSE(topology.Relate(line.get(), frame.get(), QStringLiteral("FF*")));
  EXPECT_FALSE(topology.Relate(line.get(), nullptr, QStringLiteral("T")));
}
