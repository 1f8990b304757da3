#include "gis/core/GisException.h"
#include "gis/core/GisGeosContext.h"
#include "gis/core/GisResource.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisRingGrouping.h"
#include "gis/vector/GisTopology.h"

#include "tests/gis/vector/ShapeFromParts.h"

#include <gtest/gtest.h>

#include <geos_c.h>

#include <cmath>
#include <limits>

// The polygon repair: valid polygons stay as they are, others are made valid and written back in
// the order the ring grouping reads.

namespace {

using ShapeFromPartsForTests::Flat;
using ShapeFromPartsForTests::FlatPointsOf;
using ShapeFromPartsForTests::Make;
using ShapeFromPartsForTests::PointsOf;

// |area| of one ring by the shoelace formula.
double ringAreaForFixTest(const TGIS_Shape &shape, std::int32_t part)
{
  double twice = 0;
  for (std::int32_t i = 0; i + 1 < shape.GetPartSize(part); ++i) {
    const TGIS_Point a = shape.GetPoint(part, i);
    const TGIS_Point b = shape.GetPoint(part, i + 1);
    twice += a.X * b.Y - b.X * a.Y;
  }
  return std::fabs(twice) / 2;
}

std::vector<std::int32_t> holeCountsForFixTest(const TGIS_Shape &shape)
{
  std::vector<std::int32_t> counts;
  for (const TGIS_RingGroup &group : GisGroupRings(shape))
    counts.push_back(group.HoleCount);
  return counts;
}

} // namespace

TEST(TopologyFix, ABowTieBecomesTwoTrianglesOfAreaOne)
{
  // (0 0, 2 2, 2 0, 0 2) crosses itself at (1 1): the triangles (0 0, 1 1, 0 2) and (1 1, 2 2, 2 0),
  // each of base 2 and height 1.
  const auto bowTie = Make(gisShapeTypePolygon, {Flat({{0, 0}, {2, 2}, {2, 0}, {0, 2}})});
  TGIS_Topology topology;
  topology.FixShape(bowTie.get());
  ASSERT_EQ(bowTie->GetNumParts(), 2);
  for (std::int32_t part = 0; part < 2; ++part) {
    EXPECT_NEAR(ringAreaForFixTest(*bowTie, part), 1.0, 1e-12) << part;
    EXPECT_TRUE(GisRingIsClockwise(*bowTie, part)) << "outer rings run clockwise";
    EXPECT_EQ(bowTie->GetPartSize(part), 4) << "three corners and the closing vertex";
  }
  EXPECT_NEAR(bowTie->Area(), 2.0, 1e-12);
  EXPECT_EQ(holeCountsForFixTest(*bowTie), (std::vector<std::int32_t>{0, 0}));
}

TEST(TopologyFix, AValidPolygonIsLeftVertexForVertex)
{
  // A square with a hole, Z and M on every vertex, the hole running the same way as the square:
  // valid for the engine, so nothing is rewritten (not even the orientation).
  ShapeFromPartsForTests::Parts rings{{{0, 0, 1, 10}, {0, 10, 2, 20}, {10, 10, 3, 30}, {10, 0, 4, 40}},
                                      {{2, 2, 5, 50}, {2, 8, 6, 60}, {8, 8, 7, 70}, {8, 2, 8, 80}}};
  const auto square = Make(gisShapeTypePolygon, rings, gisDimensionXYZM);
  const auto before = PointsOf(*square);
  TGIS_Topology topology;
  topology.FixShape(square.get());
  const auto after = PointsOf(*square);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t part = 0; part < before.size(); ++part) {
    ASSERT_EQ(after[part].size(), before[part].size());
    for (std::size_t i = 0; i < before[part].size(); ++i)
      EXPECT_TRUE(GisIsSamePoint3D(after[part][i], before[part][i])) << part << " " << i;
  }
  EXPECT_EQ(after[0][1].M, 20);

  const std::unique_ptr<TGIS_Shape> copy = topology.FixShapeEx(square.get());
  ASSERT_TRUE(copy);
  const auto copied = PointsOf(*copy);
  ASSERT_EQ(copied.size(), before.size());
  for (std::size_t part = 0; part < before.size(); ++part)
    for (std::size_t i = 0; i < before[part].size(); ++i)
      EXPECT_TRUE(GisIsSamePoint3D(copied[part][i], before[part][i])) << part << " " << i;
}

TEST(TopologyFix, FixShapeExRepairsACopyAndLeavesTheSource)
{
  TGIS_LayerVector layer;
  TGIS_Shape *bowTie = layer.CreateShape(gisShapeTypePolygon);
  bowTie->Lock(gisLockExtent);
  bowTie->AddPart();
  for (const TGIS_Point &ptg : {TGIS_Point{0, 0}, TGIS_Point{2, 2}, TGIS_Point{2, 0}, TGIS_Point{0, 2}})
    bowTie->AddPoint(ptg);
  bowTie->Unlock();
  layer.IsModified = false;
  const auto before = PointsOf(*bowTie);

  TGIS_Topology topology;
  const std::unique_ptr<TGIS_Shape> copy = topology.FixShapeEx(bowTie);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetNumParts(), 2);
  EXPECT_NEAR(copy->Area(), 2.0, 1e-12);
  EXPECT_EQ(copy->Uid(), bowTie->Uid());
  EXPECT_EQ(copy->Layer(), &layer);
  EXPECT_EQ(PointsOf(*bowTie).size(), before.size());
  EXPECT_EQ(PointsOf(*bowTie)[0].size(), before[0].size());
  EXPECT_FALSE(layer.IsModified) << "the copy is built without touching the layer";
  EXPECT_EQ(layer.Items().size(), 1u);

  EXPECT_FALSE(topology.FixShapeEx(nullptr));
  const auto line = Make(gisShapeTypeArc, {Flat({{0, 0}, {2, 2}, {2, 0}, {0, 2}})});
  const std::unique_ptr<TGIS_Shape> lineCopy = topology.FixShapeEx(line.get());
  ASSERT_TRUE(lineCopy);
  EXPECT_EQ(lineCopy->ShapeType(), gisShapeTypeArc);
  EXPECT_EQ(lineCopy->GetPartSize(0), 4) << "lines are not repaired";
}

// No finite polygon makes the engine fail, but an interrupt does: the repair then raises 0150 and
// leaves the polygon as it was.
TEST(TopologyFix, AnEngineFailingOutrightRaises0150AndLeavesThePolygon)
{
  const auto bowTie = Make(gisShapeTypePolygon, {Flat({{0, 0}, {2, 2}, {2, 0}, {0, 2}})});
  const auto before = FlatPointsOf(*bowTie);
  TGIS_Topology topology;
  // The engine's context comes first: made after the request, it would not see it.
  GisGeosContext();
  GEOS_interruptRequest();
  try {
    topology.FixShape(bowTie.get());
    ADD_FAILURE() << "the interrupted repair reported nothing";
  } catch (const EGIS_Exception &error) {
    EXPECT_TRUE(error.Message().startsWith(GisLocalizedText(GIS_RS_ERR_TOPOLOGY_CANTBEFIXED)))
        << error.Message().toStdString();
  }
  GEOS_interruptCancel();
  const auto after = FlatPointsOf(*bowTie);
  ASSERT_EQ(after.size(), 1u);
  ASSERT_EQ(after[0].size(), before[0].size());
  for (std::size_t i = 0; i < before[0].size(); ++i)
    EXPECT_TRUE(after[0][i].X == before[0][i].X && after[0][i].Y == before[0][i].Y) << i;

  // The engine answers again afterwards.
  topology.FixShape(bowTie.get());
  EXPECT_EQ(bowTie->GetNumParts(), 2);
}

TEST(TopologyFix, RingsThatBoundNothingAreDropped)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case
  {
    const char *name;
    ShapeFromPartsForTests::Parts rings;
    std::int32_t parts;
    double area;
  };
  const Case cases[] = {
      {"a ring of two distinct vertices beside a square",
       {Flat({{0, 0}, {0, 1}, {1, 1}, {1, 0}}), Flat({{5, 5}, {6, 6}, {5, 5}})}, 1, 1},
      {"a ring with a vertex of no place", {Flat({{0, 0}, {0, 1}, {1, 1}, {1, 0}}), Flat({{5, 5}, {nan, 6}, {6, 5}})}, 1, 1},
      {"a ring along one line only", {Flat({{0, 0}, {1, 1}, {2, 2}})}, 0, 0},
      {"nothing but a point", {Flat({{3, 3}})}, 0, 0},
  };
  TGIS_Topology topology;
  for (const Case &c : cases) {
    const auto polygon = Make(gisShapeTypePolygon, c.rings);
    topology.FixShape(polygon.get());
    EXPECT_EQ(polygon->GetNumParts(), c.parts) << c.name;
    EXPECT_NEAR(polygon->Area(), c.area, 1e-12) << c.name;
  }
}

TEST(TopologyFix, RepairedRingsGroupBackIntoTheirPolygons)
{
  // A square with a hole holding an island, and a bow-tie apart that makes the whole invalid.
  const auto polygon = Make(gisShapeTypePolygon, {Flat({{0, 0}, {0, 10}, {10, 10}, {10, 0}}),
                                                  Flat({{2, 2}, {8, 2}, {8, 8}, {2, 8}}),
                                                  Flat({{4, 4}, {4, 6}, {6, 6}, {6, 4}}),
                                                  Flat({{20, 0}, {22, 2}, {22, 0}, {20, 2}})});
  TGIS_Topology topology;
  topology.FixShape(polygon.get());
  ASSERT_EQ(polygon->GetNumParts(), 5);
  // Smallest outer ring first: the two triangles, the island, then the square with its hole, so
  // that the island is not read as a second hole of the square.
  EXPECT_EQ(holeCountsForFixTest(*polygon), (std::vector<std::int32_t>{0, 0, 0, 1}));
  EXPECT_NEAR(polygon->Area(), 1 + 1 + 4 + 100 - 36, 1e-9);
}

TEST(TopologyFix, HeightsStayWhereTheEngineKeepsThemAndMeasuresGo)
{
  const auto bowTie = Make(gisShapeTypePolygon, {{{0, 0, 5, 1}, {2, 2, 6, 2}, {2, 0, 7, 3}, {0, 2, 8, 4}}},
                           gisDimensionXYZM);
  TGIS_Topology topology;
  topology.FixShape(bowTie.get());
  ASSERT_EQ(bowTie->GetNumParts(), 2);
  bool cornerSeen = false;
  for (const auto &ring : PointsOf(*bowTie))
    for (const TGIS_Point3D &ptg : ring) {
      EXPECT_EQ(ptg.M, 0) << "measures of rebuilt rings";
      if (ptg.X == 2 && ptg.Y == 0) {
        EXPECT_EQ(ptg.Z, 7);
        cornerSeen = true;
      }
    }
  EXPECT_TRUE(cornerSeen);
}

TEST(TopologyFix, OtherKindsAndLockedPolygons)
{
  TGIS_Topology topology;
  topology.FixShape(nullptr);
  const auto line = Make(gisShapeTypeArc, {Flat({{0, 0}, {2, 2}, {2, 0}, {0, 2}})});
  topology.FixShape(line.get());
  EXPECT_EQ(line->GetPartSize(0), 4);

  // Within the caller's lock the repair leaves the unlocking to the caller.
  const auto bowTie = Make(gisShapeTypePolygon, {Flat({{0, 0}, {2, 2}, {2, 0}, {0, 2}})});
  bowTie->Lock(gisLockExtent);
  topology.FixShape(bowTie.get());
  EXPECT_EQ(bowTie->LockLevel(), gisLockExtent);
  bowTie->Unlock();
  EXPECT_EQ(bowTie->GetNumParts(), 2);
  EXPECT_NEAR(bowTie->Area(), 2.0, 1e-12);
}

TEST(TopologyFix, ATolerantRepairMergesNearJointsInsteadOfKeepingSlivers)
{
  // Two pieces meeting near (10 10) only within 0.01: the path runs past the corner and back, and
  // crosses itself in a tiny triangle.
  const ShapeFromPartsForTests::Parts twisted{Flat({{0, 0}, {0, 10}, {10.001, 10}, {10, 10.001}, {10, 0}})};
  TGIS_Topology topology;
  const auto strict = Make(gisShapeTypePolygon, twisted);
  topology.FixShape(strict.get());
  EXPECT_EQ(strict->GetNumParts(), 2) << "the sliver is an area of its own";

  const auto tolerant = Make(gisShapeTypePolygon, twisted);
  topology.FixShape(tolerant.get(), 0.01);
  ASSERT_EQ(tolerant->GetNumParts(), 1);
  EXPECT_EQ(tolerant->GetPartSize(0), 5) << "the joint's second vertex went into the first";
  EXPECT_NEAR(tolerant->Area(), 100.005, 1e-9);
}

TEST(TopologyFix, TheRelateEngineSeesBothLobesOfABowTie)
{
  // Its signed ring area sums to nothing, yet it bounds two triangles.
  const auto bowTie = Make(gisShapeTypePolygon, {Flat({{0, 0}, {2, 2}, {2, 0}, {0, 2}})});
  for (const TGIS_Point &inside : {TGIS_Point{0.3, 1}, TGIS_Point{1.7, 1}}) {
    const auto point = Make(gisShapeTypePoint, {Flat({inside})});
    EXPECT_TRUE(point->Within(bowTie.get())) << inside.X;
  }
  const auto between = Make(gisShapeTypePoint, {Flat({{1, 1.5}})});
  EXPECT_FALSE(between->Within(bowTie.get()));
}
