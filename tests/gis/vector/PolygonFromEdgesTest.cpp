/*
 * Hands lists of arcs to the polygon builder and checks vertex by vertex what it chains. A ring
 * starts with an edge as it stands and grows from its open end, and an edge met at its last vertex
 * is taken in reverse. Runs without repair show the raw chain with joints kept twice, while
 * repaired ones are judged by part count and area. The edge list owns the arcs and has to outlive
 * the call, because the builder gets bare pointers.
 */
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisPolygonFromEdges.h"

#include "tests/gis/vector/ShapeFromParts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Polygons chained from edges: which end continues a ring, when a ring is finished, and what odd
// edge lists give.

namespace {

using ShapeFromPartsForTests::Flat;
using ShapeFromPartsForTests::FlatParts;
using ShapeFromPartsForTests::FlatPointsOf;
using ShapeFromPartsForTests::Make;

// Owns the edges and hands them over as the list the builder takes (nil entries as given).
struct EdgeListForTests
{
  // Growing this vector moves the unique_ptrs but not the shapes, so the pointers in list stay
  // valid. The two vectors need not match in length, since a nil entry exists only in list.
  std::vector<std::unique_ptr<TGIS_Shape>> owned;
  std::vector<TGIS_Shape *> list;

  void add(std::initializer_list<TGIS_Point> points, TGIS_DimensionType dim = gisDimensionXY)
  {
    owned.push_back(Make(gisShapeTypeArc, {Flat(points)}, dim));
    list.push_back(owned.back().get());
  }
  void addNil() { list.push_back(nullptr); }
};

// The counts are asserted before any coordinate is read, so the indexes in the loop are in range.
// A failed assertion leaves only this helper, and the calling test goes on.
void expectRingForEdgesTest(const TGIS_Shape &shape, std::int32_t part, const std::vector<TGIS_Point> &expected)
{
  const FlatParts parts = FlatPointsOf(shape);
  ASSERT_LT(std::size_t(part), parts.size());
  ASSERT_EQ(parts[std::size_t(part)].size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_TRUE(GisIsSamePoint(parts[std::size_t(part)][i], expected[i])) << "vertex " << i;
}

// Leaves repair off unless asked, so the rings come out as they were chained. There is no layer
// and the uid is -1; the last test passes real ones. The result is null when the list has no
// usable edge.
std::unique_ptr<TGIS_ShapePolygon> chainForTests(const EdgeListForTests &edges, double tolerance, bool repair = false)
{
  return GisPolygonFromEdges(&edges.list, repair, tolerance, nullptr, TGIS_GeometryBlock{}, nullptr, -1, false);
}

} // namespace

TEST(PolygonFromEdges, ThreeEdgesCloseOneRing)
{
  EdgeListForTests edges;
  edges.add({{0, 0}, {1, 0}});  // A
  edges.add({{1, 1}, {1, 0}});  // B, met at its last vertex
  edges.add({{1, 1}, {0, 0}});  // C
  const auto polygon = chainForTests(edges, 0.001);
  ASSERT_TRUE(polygon);
  // A, B reversed, C; each joint kept twice.
  expectRingForEdgesTest(*polygon, 0, {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 0}});

  // BuildFromEdges repairs: the triangle is valid and stays.
  TGIS_ShapePolygon built;
  // Takes the same edges as above and fills an existing polygon instead of returning a new one.
  built.BuildFromEdges(edges.list, 0.001);
  ASSERT_EQ(built.GetNumParts(), 1);
  EXPECT_TRUE(GisIsSamePoint(built.GetPoint(0, 0), TGIS_Point{0, 0}));
  EXPECT_TRUE(GisIsSamePoint(built.GetPoint(0, built.GetPartSize(0) - 1), TGIS_Point{0, 0}));
  // The absolute value is taken because the direction of the ring does not matter here. The
  // triangle (0, 0), (1, 0), (1, 1) covers 0.5.
  EXPECT_NEAR(std::fabs(built.Area()), 0.5, 1e-12);
}

TEST(PolygonFromEdges, TieBreaksBetweenCandidateEnds)
{
  // The ring starts with (0 0 -> 1 0); the two vertices after the start edge tell which candidate
  // was chained and at which of its ends (distances of equal ties are exact in binary).
  struct Case
  {
    const char *name;
    double tolerance;
    std::vector<std::vector<TGIS_Point>> candidates;
    TGIS_Point next;
    TGIS_Point afterNext;
  };
  // With a tolerance the distance decides: 0.0002 beats 0.0004 although it stands later, and among
  // equals the first in the list, or the first vertex of one edge, is kept. Tolerance 0 turns this
  // round: among exact matches the last in the list wins, and an edge's last vertex wins over its
  // first. In the fourth row the last vertex is 0.125 away against 0.25, so that edge is taken in
  // reverse.
  const Case cases[] = {
      {"the nearer of two ends", 0.001, {{{1.0004, 0}, {5, 5}}, {{1.0002, 0}, {7, 7}}}, {1.0002, 0}, {7, 7}},
      {"equally near: the first in list order", 0.5, {{{1.25, 0}, {5, 5}}, {{1, 0.25}, {7, 7}}}, {1.25, 0}, {5, 5}},
      {"one edge equally near at both ends: its first vertex", 0.5, {{{1.25, 0}, {1, 0.25}}}, {1.25, 0}, {1, 0.25}},
      {"its last vertex when strictly nearer", 0.5, {{{1.25, 0}, {1, 0.125}}}, {1, 0.125}, {1.25, 0}},
      {"tolerance 0: the last exact match in list order", 0, {{{1, 0}, {5, 5}}, {{1, 0}, {7, 7}}}, {1, 0}, {7, 7}},
      {"tolerance 0: an edge's last vertex over its first", 0, {{{1, 0}, {3, 3}, {4, 4}, {1, 0}}}, {1, 0}, {4, 4}},
  };
  for (const Case &c : cases) {
    EdgeListForTests edges;
    edges.add({{0, 0}, {1, 0}});
    for (const auto &candidate : c.candidates) {
      // Built by hand because add takes only a braced list, and the candidates are vectors held in
      // the table.
      std::vector<TGIS_Point3D> part;
      for (const TGIS_Point &p : candidate)
        part.push_back(TGIS_Point3D{p.X, p.Y, 0, 0});
      edges.owned.push_back(Make(gisShapeTypeArc, {part}));
      edges.list.push_back(edges.owned.back().get());
    }
    const auto polygon = chainForTests(edges, c.tolerance);
    ASSERT_TRUE(polygon) << c.name;
    ASSERT_GE(polygon->GetPartSize(0), 4) << c.name;
    // Vertices 0 and 1 belong to the start edge, and the joint is kept twice, so 2 is the end that
    // was matched and 3 the one after it.
    EXPECT_TRUE(GisIsSamePoint(polygon->GetPoint(0, 2), c.next)) << c.name;
    EXPECT_TRUE(GisIsSamePoint(polygon->GetPoint(0, 3), c.afterNext)) << c.name;
  }
}

TEST(PolygonFromEdges, AnEndBeyondTheToleranceStartsANewRing)
{
  EdgeListForTests edges;
  // The gap between (1, 1) and (1.002, 1) is 0.002: more than 0.001, less than 0.003. The edges
  // also share (0, 0), but that is the start of the ring and not its open end, so it does not join
  // them.
  edges.add({{0, 0}, {1, 0}, {1, 1}});
  edges.add({{1.002, 1}, {0, 1}, {0, 0}});
  const auto polygon = chainForTests(edges, 0.001);
  ASSERT_TRUE(polygon);
  EXPECT_EQ(polygon->GetNumParts(), 2);

  const auto joined = chainForTests(edges, 0.003);
  ASSERT_TRUE(joined);
  EXPECT_EQ(joined->GetNumParts(), 1);
}

TEST(PolygonFromEdges, OddListsAndOddEdges)
{
  EXPECT_FALSE(GisPolygonFromEdges(nullptr, true, 0, nullptr, TGIS_GeometryBlock{}, nullptr, -1, false));
  EdgeListForTests none;
  EXPECT_FALSE(chainForTests(none, 0));
  none.addNil();
  EXPECT_FALSE(chainForTests(none, 0)) << "nil entries only";

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EdgeListForTests edges;
  edges.addNil();
  edges.owned.push_back(std::make_unique<TGIS_ShapeArc>());  // no vertices at all
  edges.list.push_back(edges.owned.back().get());
  // This edge and the next meet at infinity, and the last one ends in NaN. None of these ends
  // counts as a match, so the three edges make three rings, and the nil entry and the arc without
  // vertices add none.
  edges.add({{0, 0}, {1, 0}, {inf, inf}});
  edges.add({{inf, inf}, {0, 1}, {0, 0}});
  edges.add({{5, 5}, {nan, 5}});
  const auto polygon = chainForTests(edges, 0);
  ASSERT_TRUE(polygon);
  EXPECT_EQ(polygon->GetNumParts(), 3) << "non-finite ends never match: each edge is a ring of its own";

  // The repair drops what cannot bound an area.
  EdgeListForTests square;
  square.add({{0, 0}, {1, 0}, {1, 1}});
  square.add({{1, 1}, {0, 1}, {0, 0}});
  square.add({{5, 5}, {nan, 5}});
  // The first two edges close the unit square. The edge with the NaN vertex encloses nothing, so
  // the repair leaves one part with an area of 1.
  const auto repaired = chainForTests(square, 0, true);
  ASSERT_TRUE(repaired);
  EXPECT_EQ(repaired->GetNumParts(), 1);
  EXPECT_NEAR(std::fabs(repaired->Area()), 1.0, 1e-12);
}

TEST(PolygonFromEdges, ThePolygonTakesTheFirstEdgesDimensionAndTheCallersIdentity)
{
  TGIS_LayerVector layer;
  EdgeListForTests edges;
  edges.addNil();
  // A nil entry stands before this edge, so the dimension comes from the first real edge and not
  // from the first entry. The third vertex has a Z of 7, which the check at the end looks for.
  edges.owned.push_back(Make(gisShapeTypeArc, {{{0, 0, 5, 0}, {1, 0, 6, 0}, {1, 1, 7, 0}, {0, 0, 5, 0}}},
                             gisDimensionXYZ));
  edges.list.push_back(edges.owned.back().get());
  const auto polygon =
      GisPolygonFromEdges(&edges.list, false, 0, nullptr, TGIS_GeometryBlock{}, &layer, 42, false);
  ASSERT_TRUE(polygon);
  EXPECT_EQ(polygon->Dimension(), gisDimensionXYZ);
  EXPECT_EQ(polygon->Uid(), 42);
  EXPECT_EQ(polygon->Layer(), &layer);
  EXPECT_EQ(polygon->GetPoint3D(0, 2).Z, 7);
}
