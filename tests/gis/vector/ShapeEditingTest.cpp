/*
 * Edits shapes that belong to no layer and checks what the edits leave behind: points, part
 * offsets, part types, extent, and Z and M ranges. The points of a shape lie one part after
 * another, so a change in one part moves the offsets of those behind it. Unlocked shapes keep
 * their extent current point by point; under a lock this waits for Unlock, which also closes open
 * rings and pads one-point lines. Invalid calls are expected to raise an EGIS_Exception whose
 * message starts with a four-digit number, or in some cases to be ignored, and the tests pin down
 * which.
 */
#include "gis/core/GisException.h"
#include "gis/core/GisPointsAndExtents.h"
#include "tests/support/ShapeTestKinds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Returns copies, so a list taken before an edit can still be compared after the edit has shifted
// points or reallocated the shape's buffers.
std::vector<TGIS_Point3D> pointsOf(const TGIS_Shape &shape, std::int32_t part)
{
  std::vector<TGIS_Point3D> points;
  for (std::int32_t pos = 0; pos < shape.GetPartSize(part); ++pos)
    points.push_back(shape.GetPoint3D(part, pos));
  return points;
}

// Exact comparison is right here because the extents are made of input coordinates picked out
// unchanged, with no arithmetic that could round them.
void expectSameBox(const TGIS_Extent &actual, const TGIS_Extent &expected)
{
  EXPECT_EQ(actual.XMin, expected.XMin);
  EXPECT_EQ(actual.YMin, expected.YMin);
  EXPECT_EQ(actual.XMax, expected.XMax);
  EXPECT_EQ(actual.YMax, expected.YMax);
}

// The message number a call raises ("0006" for a bad call), empty when it raises nothing.
QString messageNumberOf(const std::function<void()> &call)
{
  try {
    call();
  } catch (const EGIS_Exception &e) {
    // Messages start with their number, as in "0010 Wrong or incompatible shape type", so four
    // characters identify the error without tying the test to the wording. Other exception types
    // pass through and fail the test.
    return e.Message().left(4);
  }
  return QString();
}

} // namespace

TEST(ShapeBase, EmptyShapesOfEveryKindReportNoGeometry)
{
  std::vector<std::unique_ptr<TGIS_Shape>> shapes;
  shapes.push_back(std::make_unique<TestArc>());
  shapes.push_back(std::make_unique<TestPolygon>(gisDimensionXYZM));
  shapes.push_back(std::make_unique<TestMultiPatch>(gisDimensionXYZM));
  shapes.push_back(std::make_unique<TestMultiPoint>());
  shapes.push_back(std::make_unique<TestPoint>());
  for (const auto &shape : shapes) {
    SCOPED_TRACE(int(shape->ShapeType()));
    EXPECT_TRUE(shape->IsEmpty());
    // A minimum above the maximum marks a box that holds nothing; a box of zeros would instead
    // claim the origin.
    expectSameBox(shape->Extent(), TGIS_Extent{1, 1, -1, -1});
    EXPECT_EQ(shape->PartsSize(), 0);
    EXPECT_EQ(shape->PartTypesSize(), 0);
    EXPECT_EQ(shape->PointsSize(), 0);
    EXPECT_EQ(shape->GeometrySize(), 0);
    EXPECT_EQ(shape->GetNumPoints(), 0);
    // Asking an empty shape for the size of a part answers 0, whereas GetPoint on an empty shape
    // raises.
    EXPECT_EQ(shape->GetPartSize(0), 0);
    EXPECT_EQ(shape->Uid(), -1);
    EXPECT_EQ(shape->LockLevel(), gisLockNone);
  }
}

TEST(ShapeBase, AddPartReusesAnEmptyLastPart)
{
  TestArc arc;
  arc.AddPart();
  arc.AddPart();
  EXPECT_EQ(arc.GetNumParts(), 1);
  EXPECT_TRUE(arc.IsEmpty());

  arc.AddPoint(TGIS_Point{1, 1});
  // The last part now holds a point, so the first of these calls opens a new part and the second
  // finds that one still empty and reuses it. The result is two parts, not three.
  arc.AddPart();
  arc.AddPart();
  EXPECT_EQ(arc.GetNumParts(), 2);
  arc.AddPoint(TGIS_Point{2, 2});
  EXPECT_EQ(arc.GetPartOffset(1), 1);
  EXPECT_EQ(arc.GetPartSize(0), 1);
  EXPECT_EQ(arc.GetPartSize(1), 1);
  EXPECT_EQ(arc.PartsSize(), 48);
}

TEST(ShapeBase, OnePartAnswersItsSizeForAnyPartNumber)
{
  TestArc arc;
  for (double x : {1.0, 2.0, 3.0})
    arc.AddPoint(TGIS_Point{x, 0});
  // With a single part the part number is not checked, so an answer above 0 does not prove that
  // the part exists.
  for (std::int32_t part : {0, 1, 7, -3})
    EXPECT_EQ(arc.GetPartSize(part), 3) << part;
}

TEST(ShapeBase, PartTypesNeedAPartTypeBuffer)
{
  TestArc arc;
  arc.AddPoint(TGIS_Point{0, 0});
  EXPECT_EQ(arc.GetPartType(0), gisPartTypeRing);
  // An arc keeps no part types: the call is dropped without an error and the part goes on
  // reporting a ring.
  arc.SetPartType(0, gisPartTypeTriangle);
  EXPECT_EQ(arc.GetPartType(0), gisPartTypeRing);
  EXPECT_EQ(arc.PartTypes(), nullptr);
  EXPECT_TRUE(arc.IsModified());

  TestMultiPatch patch(gisDimensionXYZM);
  patch.AddPoint3D(TGIS_Point3D{0, 0, 0, 0});
  patch.AddPart();
  patch.AddPoint3D(TGIS_Point3D{1, 1, 0, 0});
  EXPECT_EQ(patch.GetPartType(1), gisPartTypeRing);
  patch.SetPartType(1, gisPartTypeTriangleFan);
  // Neither an unknown type value nor a part that does not exist raises. Both calls are ignored,
  // and reading a type for part 5 or -1 falls back to a ring.
  patch.SetPartType(0, TGIS_PartType(42));
  patch.SetPartType(5, gisPartTypeTriangle);
  EXPECT_EQ(patch.GetPartType(0), gisPartTypeRing);
  EXPECT_EQ(patch.GetPartType(1), gisPartTypeTriangleFan);
  EXPECT_EQ(patch.GetPartType(5), gisPartTypeRing);
  EXPECT_EQ(patch.GetPartType(-1), gisPartTypeRing);
  EXPECT_EQ(patch.PartTypesSize(), 8);
}

TEST(ShapeBase, BoxGrowsPointByPointOrOnceAtUnlock)
{
  const std::vector<TGIS_Point> points{{5, 5}, {3, 8}, {9, 1}, {4, -2}, {12, 6}};
  // Entry i is the box of points 0 to i, as XMin, YMin, XMax, YMax. The third point (9, 1), for
  // example, lowers YMin from 5 to 1 and raises XMax from 5 to 9, leaving XMin 3 and YMax 8 alone.
  const std::vector<TGIS_Extent> running{{5, 5, 5, 5}, {3, 5, 5, 8}, {3, 1, 9, 8}, {3, -2, 9, 8}, {3, -2, 12, 8}};

  TestArc direct;
  for (std::size_t i = 0; i < points.size(); ++i) {
    direct.AddPoint(points[i]);
    expectSameBox(direct.Extent(), running[i]);
  }

  TestArc locked;
  locked.Lock(gisLockExtent);
  for (const TGIS_Point &ptg : points)
    locked.AddPoint(ptg);
  // Nothing is brought up to date while locked.
  expectSameBox(locked.Extent(), TGIS_Extent{0, 0, 0, 0});
  locked.Unlock();
  expectSameBox(locked.Extent(), running.back());
  EXPECT_EQ(locked.LockLevel(), gisLockNone);
}

// One set of points added under a lock and what the part must hold after Unlock. The polygon flag
// selects the kind, as a ring must end on its first point while an arc only needs a second point.
struct ClosingCase
{
  const char *name;
  bool polygon;
  std::vector<TGIS_Point> points;
  std::vector<TGIS_Point> expected;
};

TEST(ShapeBase, UnlockClosesRingsAndShortArcParts)
{
  const std::vector<ClosingCase> cases{
      {"open ring of three", true, {{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 0}, {1, 1}, {0, 0}}},
      {"ring of one point", true, {{2, 3}}, {{2, 3}, {2, 3}}},
      {"closed ring", true, {{0, 0}, {1, 0}, {1, 1}, {0, 0}}, {{0, 0}, {1, 0}, {1, 1}, {0, 0}}},
      {"arc part of one point", false, {{4, 4}}, {{4, 4}, {4, 4}}},
      {"open arc of three", false, {{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 0}, {1, 1}}},
  };
  for (const ClosingCase &c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TGIS_Shape> shape;
    if (c.polygon)
      shape = std::make_unique<TestPolygon>();
    else
      shape = std::make_unique<TestArc>();
    shape->Lock(gisLockExtent);
    for (const TGIS_Point &ptg : c.points)
      shape->AddPoint(ptg);
    shape->Unlock();
    // The count is asserted first, since reading a position the part lacks would raise and hide
    // the plain mismatch.
    ASSERT_EQ(shape->GetNumPoints(), std::int32_t(c.expected.size()));
    for (std::size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_TRUE(GisIsSamePoint(shape->GetPoint(0, std::int32_t(i)), c.expected[i])) << i;
  }
}

TEST(ShapeBase, UnlockClosesEveryRingOfA3DPolygonWithItsHeights)
{
  TestPolygon polygon(gisDimensionXYZ);
  polygon.Lock(gisLockExtent);
  for (const TGIS_Point3D &ptg : {TGIS_Point3D{0, 0, 7, 0}, TGIS_Point3D{4, 0, 8, 0}, TGIS_Point3D{4, 4, 9, 0}})
    polygon.AddPoint3D(ptg);
  polygon.AddPart();
  for (const TGIS_Point3D &ptg : {TGIS_Point3D{1, 1, 3, 0}, TGIS_Point3D{2, 1, 4, 0}, TGIS_Point3D{2, 2, 5, 0}})
    polygon.AddPoint3D(ptg);
  polygon.Unlock();
  // Each ring of three gains one point, so 3 + 3 becomes 4 + 4 and the second ring starts at 4
  // instead of 3. The added points carry the height of their ring's first point, 7 and 3.
  ASSERT_EQ(polygon.GetNumPoints(), 8);
  EXPECT_EQ(polygon.GetPartOffset(1), 4);
  EXPECT_EQ(polygon.GetPoint3D(0, 3).Z, 7);
  EXPECT_EQ(polygon.GetPoint3D(1, 3).Z, 3);
  EXPECT_EQ(polygon.PointsZMin(), 3);
  EXPECT_EQ(polygon.PointsZMax(), 9);
}

// Open, closed and one-point parts mixed: each open part gains its own first point (with Z and M)
// and every later part's points and offset move with it.
TEST(ShapeBase, UnlockClosesOpenPartsAmongClosedOnesInPlace)
{
  using Ring = std::vector<TGIS_Point3D>;
  // Values are X, Y, Z, M. The rings of 3, 4, 1, 3 and 4 points become 4, 4, 2, 4 and 4 long, so
  // the offsets after closing are 0, 4, 8, 10 and 14, with 18 points in all.
  const std::vector<Ring> rings{
      {{0, 0, 1, 2}, {4, 0, 3, 4}, {4, 4, 5, 6}},
      {{10, 10, 0, 0}, {11, 10, 0, 0}, {11, 11, 0, 0}, {10, 10, 0, 0}},
      {{7, 7, 8, 9}},
      {{20, 20, 1, 1}, {21, 20, 2, 2}, {21, 21, 3, 3}},
      {{30, 30, 0, 0}, {31, 30, 0, 0}, {31, 31, 0, 0}, {30, 30, 0, 0}},
  };
  TestPolygon polygon(gisDimensionXYZM);
  polygon.Lock(gisLockExtent);
  for (const Ring &ring : rings) {
    polygon.AddPart();
    for (const TGIS_Point3D &ptg : ring)
      polygon.AddPoint3D(ptg);
  }
  polygon.Unlock();
  ASSERT_EQ(polygon.GetNumParts(), std::int32_t(rings.size()));
  std::int32_t offset = 0;
  for (std::size_t part = 0; part < rings.size(); ++part) {
    SCOPED_TRACE(part);
    Ring expected = rings[part];
    // The size test is needed for the one-point ring: its front and back are the same element, so
    // comparing them alone would call it closed and no second point would be expected. Closedness
    // depends on X and Y, not on Z or M.
    if (expected.size() < 2 || expected.front().X != expected.back().X || expected.front().Y != expected.back().Y)
      expected.push_back(expected.front());
    EXPECT_EQ(polygon.GetPartOffset(std::int32_t(part)), offset);
    const std::vector<TGIS_Point3D> actual = pointsOf(polygon, std::int32_t(part));
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(actual[i].X, expected[i].X) << i;
      EXPECT_EQ(actual[i].Y, expected[i].Y) << i;
      EXPECT_EQ(actual[i].Z, expected[i].Z) << i;
      EXPECT_EQ(actual[i].M, expected[i].M) << i;
    }
    offset += std::int32_t(expected.size());
  }
  EXPECT_EQ(polygon.GetNumPoints(), offset);
}

TEST(ShapeBase, UnlockKeepsOnlyTheSecondInternalLevel)
{
  for (TGIS_Lock level : {gisLockExtent, gisLockProjection, gisLockInternal, gisLockInternal2}) {
    TestArc arc;
    arc.Lock(level);
    arc.AddPoint(TGIS_Point{1, 2});
    arc.AddPoint(TGIS_Point{3, 4});
    arc.Unlock();
    // Unlock releases the other three levels completely, but a shape locked at gisLockInternal2
    // still reports that level afterwards.
    const TGIS_Lock expected = level == gisLockInternal2 ? gisLockInternal2 : gisLockNone;
    EXPECT_EQ(arc.LockLevel(), expected) << int(level);
    // Either way the box is brought up to date.
    expectSameBox(arc.Extent(), TGIS_Extent{1, 2, 3, 4});
  }
}

TEST(ShapeBase, NaNMeasuresStayOutOfTheMeasureRange)
{
  for (bool locked : {false, true}) {
    SCOPED_TRACE(locked ? "at Unlock" : "point by point");
    TestArc arc(gisDimensionXYM);
    if (locked)
      arc.Lock(gisLockExtent);
    arc.AddPoint3D(TGIS_Point3D{0, 0, 0, NaN});
    // A leading NaN must not become the start of the range, which reads 0 to 0 until a real
    // measure arrives. This is checked only for the unlocked arc, as the locked one settles its
    // range at Unlock.
    if (!locked) {
      EXPECT_EQ(arc.PointsMMin(), 0);
      EXPECT_EQ(arc.PointsMMax(), 0);
    }
    arc.AddPoint3D(TGIS_Point3D{1, 0, 0, 5});
    arc.AddPoint3D(TGIS_Point3D{2, 0, 0, NaN});
    arc.AddPoint3D(TGIS_Point3D{3, 0, 0, -2});
    if (locked)
      arc.Unlock();
    EXPECT_EQ(arc.PointsMMin(), -2);
    EXPECT_EQ(arc.PointsMMax(), 5);
    // Leaving NaN out of the range does not alter the stored point, which still returns it.
    EXPECT_TRUE(std::isnan(arc.GetPoint3D(0, 2).M));
  }
}

TEST(ShapeBase, InsertAndDeleteInTheFirstOfTwoParts)
{
  TestArc arc(gisDimensionXYZM);
  // Z is ten times and M a hundred times X, so a point whose heights or measures were shifted
  // differently from its coordinates is noticed.
  for (double x : {0.0, 1.0, 2.0})
    arc.AddPoint3D(TGIS_Point3D{x, 0, x * 10, x * 100});
  arc.AddPart();
  for (double x : {5.0, 6.0})
    arc.AddPoint3D(TGIS_Point3D{x, 1, x * 10, x * 100});
  const auto firstBefore = pointsOf(arc, 0);
  const auto secondBefore = pointsOf(arc, 1);

  // The new point takes position 1 of the first part. The old position 1 moves to 2, and the
  // second part starts at 4 instead of 3 with its contents unchanged.
  arc.InsertPoint3D(0, 1, TGIS_Point3D{0.5, 9, 99, 999});
  EXPECT_EQ(arc.GetNumPoints(), 6);
  EXPECT_EQ(arc.GetPartOffset(1), 4);
  EXPECT_EQ(arc.GetPartSize(0), 4);
  EXPECT_TRUE(GisIsSamePoint3D(arc.GetPoint3D(0, 1), TGIS_Point3D{0.5, 9, 99, 999}));
  EXPECT_TRUE(GisIsSamePoint3D(arc.GetPoint3D(0, 2), firstBefore[1]));
  EXPECT_TRUE(GisIsSamePoint3D(arc.GetPoint3D(1, 0), secondBefore[0]));

  // Deleting the inserted point has to undo the insertion exactly, so both parts are compared with
  // the copies taken before it.
  arc.DeletePoint3D(0, 1);
  EXPECT_EQ(arc.GetNumPoints(), 5);
  EXPECT_EQ(arc.GetPartOffset(1), 3);
  const auto firstAfter = pointsOf(arc, 0);
  const auto secondAfter = pointsOf(arc, 1);
  ASSERT_EQ(firstAfter.size(), firstBefore.size());
  ASSERT_EQ(secondAfter.size(), secondBefore.size());
  for (std::size_t i = 0; i < firstBefore.size(); ++i)
    EXPECT_TRUE(GisIsSamePoint3D(firstAfter[i], firstBefore[i])) << i;
  for (std::size_t i = 0; i < secondBefore.size(); ++i)
    EXPECT_TRUE(GisIsSamePoint3D(secondAfter[i], secondBefore[i])) << i;
}

TEST(ShapeBase, DeletingTheLastPointEmptiesTheShape)
{
  TestArc arc;
  arc.AddPoint(TGIS_Point{1, 1});
  arc.AddPoint(TGIS_Point{2, 2});
  // Position -1 stands for the last point of the part, here (2, 2).
  arc.DeletePoint(0, -1);
  EXPECT_FALSE(arc.IsEmpty());
  EXPECT_TRUE(GisIsSamePoint(arc.GetLastPoint(), TGIS_Point{1, 1}));
  arc.DeletePoint(0, 0);
  EXPECT_TRUE(arc.IsEmpty());
  // Once no point is left the extent returns to the empty box and does not keep the bounds of the
  // deleted point.
  expectSameBox(arc.Extent(), GisNoExtent());
}

TEST(ShapeBase, AppendsGrowTheBuffersWithoutLosingPoints)
{
  // Enough parts and points to cross every growth threshold of header, part types and arrays.
  TestMultiPatch patch(gisDimensionXYZM);
  for (int part = 0; part < 40; ++part) {
    patch.AddPart();
    // The types cycle through 0 to 6, so a type table that lost or shifted entries while growing
    // would show a wrong value.
    patch.SetPartType(part, TGIS_PartType(part % 7));
    for (int pos = 0; pos < 37; ++pos)
      patch.AddPoint3D(TGIS_Point3D{double(part), double(pos), part + pos / 100.0, -pos - 0.5});
  }
  ASSERT_EQ(patch.GetNumParts(), 40);
  ASSERT_EQ(patch.GetNumPoints(), 40 * 37);
  for (int part = 0; part < 40; ++part) {
    EXPECT_EQ(patch.GetPartType(part), TGIS_PartType(part % 7));
    // Steps of 9 visit positions 0, 9, 18, 27 and 36, which includes both ends of a 37-point part,
    // where a faulty copy would be likeliest to show.
    for (int pos = 0; pos < 37; pos += 9) {
      const TGIS_Point3D ptg = patch.GetPoint3D(part, pos);
      EXPECT_TRUE(GisIsSamePoint3D(ptg, TGIS_Point3D{double(part), double(pos), part + pos / 100.0, -pos - 0.5}));
    }
  }
}

TEST(ShapeBase, OutOfRangePartsAndPositionsAreBadCalls)
{
  TestArc arc;
  for (double x : {0.0, 1.0, 2.0})
    arc.AddPoint(TGIS_Point{x, 0});
  arc.AddPart();
  arc.AddPoint(TGIS_Point{5, 5});

  // Part 0 holds three points and part 1 a single one, so position 3 of part 0 is the first
  // invalid one to read or delete. Position -1 means append for PutPoint, which is refused for
  // part 0 because another part follows it.
  const std::vector<std::pair<const char *, std::function<void()>>> calls{
      {"GetPoint part", [&] { arc.GetPoint(2, 0); }},
      {"GetPoint negative part", [&] { arc.GetPoint(-1, 0); }},
      {"GetPoint position", [&] { arc.GetPoint(0, 3); }},
      {"GetPoint3D negative position", [&] { arc.GetPoint3D(1, -1); }},
      {"GetPartOffset", [&] { arc.GetPartOffset(9); }},
      {"PutPoint append to an inner part", [&] { arc.PutPoint(0, -1, TGIS_Point{9, 9}); }},
      {"PutPoint past the part", [&] { arc.PutPoint(1, 4, TGIS_Point{9, 9}); }},
      {"PutPoint3D part", [&] { arc.PutPoint3D(3, 0, TGIS_Point3D{}); }},
      {"InsertPoint past the part", [&] { arc.InsertPoint(0, 4, TGIS_Point{9, 9}); }},
      {"InsertPoint part", [&] { arc.InsertPoint(5, 0, TGIS_Point{9, 9}); }},
      {"DeletePoint position", [&] { arc.DeletePoint(0, 3); }},
      {"DeletePoint part", [&] { arc.DeletePoint(2, 0); }},
  };
  for (const auto &[name, call] : calls)
    EXPECT_EQ(messageNumberOf(call), QStringLiteral("0006")) << name;
  // Still 3 + 1 points: the refused calls neither added nor removed any.
  EXPECT_EQ(arc.GetNumPoints(), 4);

  TestArc empty;
  // PutPoint needs an existing part even to append, unlike AddPoint, which starts the first part
  // by itself.
  EXPECT_EQ(messageNumberOf([&] { empty.PutPoint(0, -1, TGIS_Point{1, 1}); }), QStringLiteral("0006"));
  EXPECT_EQ(messageNumberOf([&] { empty.GetPoint(0, 0); }), QStringLiteral("0006"));
}

TEST(ShapeBase, AssignNeedsTheSameKind)
{
  TestPolygon polygon;
  polygon.AddPoint(TGIS_Point{1, 1});
  TestArc arc;
  arc.AddPoint(TGIS_Point{7, 7});
  try {
    arc.Assign(polygon);
    FAIL() << "no error";
  } catch (const EGIS_Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("0010 Wrong or incompatible shape type"));
  }
  // A refused Assign leaves the target's own geometry as it was.
  EXPECT_EQ(arc.GetNumPoints(), 1);
  EXPECT_TRUE(GisIsSamePoint(arc.GetPoint(0, 0), TGIS_Point{7, 7}));

  // The copy starts as XYZ on purpose: Assign takes over the dimension of the source as well, and
  // the points go into a buffer of the copy's own, not one shared with the source.
  TestPolygon copy(gisDimensionXYZ);
  copy.Assign(polygon);
  EXPECT_EQ(copy.Dimension(), gisDimensionUnset);
  EXPECT_NE(copy.Points(), polygon.Points());
  EXPECT_TRUE(GisIsSamePoint(copy.GetPoint(0, 0), TGIS_Point{1, 1}));
  EXPECT_TRUE(copy.IsModified());
}

TEST(ShapeBase, CopyGeometryReplacesAndAppendGeometryAdds)
{
  TestMultiPatch source(gisDimensionXYZM);
  source.AddPoint3D(TGIS_Point3D{1, 1, 1, 1});
  source.AddPoint3D(TGIS_Point3D{2, 2, 2, 2});
  source.SetPartType(0, gisPartTypeTriangleStrip);
  source.AddPart();
  source.AddPoint3D(TGIS_Point3D{3, 3, 3, 3});
  source.SetPartType(1, gisPartTypeInnerRing);

  TestMultiPatch target(gisDimensionXYZM);
  target.AddPoint3D(TGIS_Point3D{9, 9, 9, 9});
  target.CopyGeometry(&source);
  ASSERT_EQ(target.GetNumParts(), 2);
  ASSERT_EQ(target.GetNumPoints(), 3);
  EXPECT_EQ(target.GetPartType(0), gisPartTypeTriangleStrip);
  EXPECT_EQ(target.GetPartType(1), gisPartTypeInnerRing);
  EXPECT_TRUE(GisIsSamePoint3D(target.GetPoint3D(1, 0), TGIS_Point3D{3, 3, 3, 3}));
  expectSameBox(target.Extent(), TGIS_Extent{1, 1, 3, 3});

  // The two source parts and three points go behind the existing ones, so source part 1 with its
  // inner ring type ends up as part 3.
  target.AppendGeometry(&source);
  EXPECT_EQ(target.GetNumParts(), 4);
  EXPECT_EQ(target.GetNumPoints(), 6);
  EXPECT_EQ(target.GetPartType(3), gisPartTypeInnerRing);
}

// Appending member by member under one lock gives what AppendGeometry gives member by member:
// the same parts, points, part types, closed rings and box, the closing and the box done once at
// Unlock. Heights a flat member lacks are 0.
TEST(ShapeBase, AppendGeometryLockedLeavesClosingAndTheBoxToUnlock)
{
  // Added without a lock, these three points stay an open ring. Together with the two points of
  // the strip and the one of the line they make the 6 points counted before Unlock.
  TestPolygon openRing(gisDimensionXY);
  for (const TGIS_Point3D &p : {TGIS_Point3D{0, 0, 0, 0}, TGIS_Point3D{4, 0, 0, 0}, TGIS_Point3D{4, 4, 0, 0}})
    openRing.AddPoint3D(p);
  TestMultiPatch strip(gisDimensionXYZM);
  strip.AddPoint3D(TGIS_Point3D{-1, 2, 3, 4});
  strip.AddPoint3D(TGIS_Point3D{5, 6, 7, 8});
  strip.SetPartType(0, gisPartTypeTriangleStrip);
  TestArc shortLine(gisDimensionXYZ);
  shortLine.AddPoint3D(TGIS_Point3D{9, 9, 9, 0});
  const std::vector<const TGIS_Shape *> members{&openRing, &strip, &shortLine};

  // Fills one target by plain appends and the other under a lock, then compares them part by part.
  // An ASSERT in here leaves only the lambda, so the checks after the call still run.
  const auto check = [&members](TGIS_Shape &each, TGIS_Shape &locked) {
    for (const TGIS_Shape *member : members)
      each.AppendGeometry(member);
    locked.Lock(gisLockInternal);
    for (const TGIS_Shape *member : members)
      locked.AppendGeometryLocked(*member);
    EXPECT_EQ(locked.GetNumPoints(), 6) << "nothing closed before Unlock";
    locked.Unlock();
    ASSERT_EQ(locked.GetNumParts(), each.GetNumParts());
    for (std::int32_t part = 0; part < each.GetNumParts(); ++part) {
      EXPECT_EQ(locked.GetPartType(part), each.GetPartType(part));
      const std::vector<TGIS_Point3D> expected = pointsOf(each, part);
      const std::vector<TGIS_Point3D> actual = pointsOf(locked, part);
      ASSERT_EQ(actual.size(), expected.size()) << part;
      for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(GisIsSamePoint3D(actual[i], expected[i])) << part << ":" << i;
    }
    expectSameBox(locked.Extent(), each.Extent());
    // The fixed box guards against both targets being wrong in the same way: -1 comes from the
    // strip, the lower Y of 0 from the ring, and 9 from the single point of the line.
    expectSameBox(locked.Extent(), TGIS_Extent{-1, 0, 9, 9});
  };
  {
    TestPolygon each(gisDimensionXYZM);
    TestPolygon locked(gisDimensionXYZM);
    check(each, locked);
    EXPECT_EQ(locked.GetPartSize(0), 4) << "the open ring is closed";
    EXPECT_TRUE(GisIsSamePoint3D(locked.GetPoint3D(1, 1), TGIS_Point3D{5, 6, 7, 8}));
  }
  {
    TestMultiPatch each(gisDimensionXYZM);
    TestMultiPatch locked(gisDimensionXYZM);
    check(each, locked);
    EXPECT_EQ(locked.GetPartType(1), gisPartTypeTriangleStrip);
  }
  {
    TestArc each(gisDimensionXYZ);
    TestArc locked(gisDimensionXYZ);
    check(each, locked);
    EXPECT_EQ(locked.GetPartSize(2), 2) << "the one-point line is padded";
  }

  // Only onto a locked shape, and only from a kind with a part table.
  TestMultiPoint points(gisDimensionXY);
  points.AddPart();
  points.AddPoint3D(TGIS_Point3D{1, 1, 0, 0});
  TestArc target(gisDimensionXY);
  EXPECT_EQ(messageNumberOf([&] { target.AppendGeometryLocked(openRing); }), QStringLiteral("0006"));
  target.Lock(gisLockInternal);
  EXPECT_EQ(messageNumberOf([&] { target.AppendGeometryLocked(points); }), QStringLiteral("0006"));
  // A shape cannot be appended to itself either, even though it is locked and of a kind that is
  // otherwise accepted.
  EXPECT_EQ(messageNumberOf([&] { target.AppendGeometryLocked(target); }), QStringLiteral("0006"));
}

TEST(ShapeBase, ResetEmptiesTheShape)
{
  TestArc arc;
  arc.AddPoint(TGIS_Point{1, 1});
  arc.SetIsFixed(true);
  arc.Reset();
  EXPECT_TRUE(arc.IsEmpty());
  EXPECT_FALSE(arc.IsFixed());
  EXPECT_EQ(arc.GetNumPoints(), 0);
  arc.AddPoint(TGIS_Point{4, 5});
  EXPECT_EQ(arc.GetNumPoints(), 1);
  // The box holds only the new point; had Reset kept the old bounds, it would still reach back to
  // (1, 1).
  expectSameBox(arc.Extent(), TGIS_Extent{4, 5, 4, 5});
}

TEST(ShapeBase, EditabilityOfFreeStandingShapes)
{
  TestArc arc;
  EXPECT_TRUE(arc.IsEditable());
  // A shape outside any layer is edited in place: the very same object comes back, not a copy.
  EXPECT_EQ(arc.MakeEditable(), &arc);
}

TEST(ShapeBase, AbstractOperationsOfTheBaseRaise)
{
  TestBareShape shape;
  QByteArray bytes;
  TGIS_Point nearest{};
  // The label doubles as the text expected in the message, so it has to match the method name the
  // exception reports.
  const std::vector<std::pair<const char *, std::function<void()>>> calls{
      {"Draw", [&] { shape.Draw(); }},
      {"AddPoint", [&] { shape.AddPoint(TGIS_Point{0, 0}); }},
      {"AddPointUnconditional3D", [&] { shape.AddPointUnconditional3D(TGIS_Point3D{}); }},
      {"Distance2Part", [&] { shape.Distance2Part(TGIS_Point{0, 0}, 1, 0, nearest); }},
      {"ExportToVAR", [&] { shape.ExportToVAR(bytes); }},
      {"ExportToWKT", [&] { shape.ExportToWKT(); }},
      {"CreateCopy", [&] { shape.CreateCopy(); }},
      {"GetSmartSize", [&] { shape.GetSmartSize(); }},
      {"DrawEditingPoints", [&] { shape.DrawEditingPoints(); }},
  };
  for (const auto &[name, call] : calls) {
    try {
      call();
      // ADD_FAILURE records the miss and goes on, so one run reports all the operations that did
      // not raise; FAIL would stop at the first.
      ADD_FAILURE() << name << " did not raise";
    } catch (const EGIS_Exception &e) {
      EXPECT_TRUE(e.Message().startsWith(QLatin1String("0005 Abstract method call."))) << name;
      EXPECT_TRUE(e.Message().contains(QLatin1String(name))) << name;
    }
  }
  // The operations with a neutral base answer do not raise.
  EXPECT_EQ(shape.Area(), 0);
  EXPECT_EQ(shape.ClipToExtent(TGIS_Extent{0, 0, 1, 1}, false), nullptr);
  // Starting at -1 shows that the 0 checked below was written by the call, which must set the
  // count even when it returns false.
  std::int32_t placedParts = -1;
  EXPECT_FALSE(shape.PrepareDrawBuffer(0, placedParts));
  EXPECT_EQ(placedParts, 0);
  EXPECT_FALSE(shape.IsInsideCircle(TGIS_Point{0, 0}, 1, gisInsideTypeFull));
}
