/*
 * Checks how shapes take over a geometry block laid out like a record body, either by pointing
 * into the caller's bytes or by copying them. A Block is filled value by value, a shape is built
 * over it, and the tests compare the shape's pointers with offsets into the block and its
 * coordinates with the numbers written. A mapped shape does not own those bytes, so the Block must
 * outlive it until the first edit moves the shape to storage of its own. Blocks whose counts or
 * offsets do not fit their length are refused with EGIS_Exception.
 */
#include "gis/core/GisException.h"
#include "gis/core/GisPointsAndExtents.h"
#include "tests/support/ShapeTestKinds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// Builds a geometry block the way a record body lies in a file, one value after another. The
// block starts one byte into its storage so that no double in it is aligned.
class Block
{
public:
  // The filler byte is not part of the block: data, size and bytes all skip it, so offsets in the
  // tests count from data().
  Block() : FBytes(1, 0xEE) {}

  Block &i32(std::int32_t value)
  {
    // The old size is the write position, so it is read before the resize. memcpy is needed
    // because the position is unaligned. A resize may move the storage, so a block must be
    // complete before a shape is mapped onto it.
    const auto at = FBytes.size();
    FBytes.resize(at + 4);
    std::memcpy(FBytes.data() + at, &value, 4);
    return *this;
  }

  Block &f64(double value)
  {
    const auto at = FBytes.size();
    FBytes.resize(at + 8);
    std::memcpy(FBytes.data() + at, &value, 8);
    return *this;
  }

  Block &f64s(std::initializer_list<double> values)
  {
    for (double value : values)
      f64(value);
    return *this;
  }

  Block &cut(std::size_t bytes)
  {
    FBytes.resize(FBytes.size() - bytes);
    return *this;
  }

  const std::uint8_t *data() const { return FBytes.data() + 1; }
  std::size_t size() const { return FBytes.size() - 1; }
  std::vector<std::uint8_t> bytes() const { return {FBytes.begin() + 1, FBytes.end()}; }
  // Passes a view of the bytes, not a copy; it goes stale when this object is changed or
  // destroyed. The source name is what a refusal quotes in its message.
  TGIS_GeometryBlock block(const QString &source) const { return TGIS_GeometryBlock{{data(), size()}, source}; }

private:
  std::vector<std::uint8_t> FBytes;
};

// An XYZ arc of two parts: (0 0 10, 1 1 11, 2 0 12) and (5 5 15, 6 6 16).
Block arcXYZ()
{
  Block b;
  // Byte layout: extent at 0, counts at 32, part offsets at 40, points at 48, Z range at 128 and Z
  // values at 144, 184 bytes in all. Offsets 0 and 3 with five points give parts of 3 and 5 - 3 =
  // 2 points.
  b.f64s({0, 0, 6, 6}).i32(2).i32(5).i32(0).i32(3);
  b.f64s({0, 0, 1, 1, 2, 0, 5, 5, 6, 6});
  b.f64s({10, 16}).f64s({10, 11, 12, 15, 16});
  return b;
}

bool pointsInto(const std::uint8_t *pointer, const Block &block)
{
  // The address just past the last byte counts as outside.
  return pointer >= block.data() && pointer < block.data() + block.size();
}

} // namespace

TEST(ShapeMapping, AMappedShapePointsIntoTheCallersBytes)
{
  const Block block = arcXYZ();
  const QString source = QStringLiteral("roads.shp");
  TestArc arc(nullptr, block.block(source), true, 12, nullptr, gisDimensionXYZ);
  EXPECT_TRUE(arc.IsMapped());
  // Parts points at the start of the body, extent included, and not at the part offsets.
  EXPECT_EQ(arc.Parts(), block.data());
  EXPECT_EQ(arc.Points(), block.data() + 48);
  // Skips 80 bytes of points and the 16 bytes of the Z range, so the pointer lands on the first Z
  // value.
  EXPECT_EQ(arc.PointsZ(), block.data() + 48 + 80 + 16);
  EXPECT_EQ(arc.Uid(), 12);
  EXPECT_EQ(arc.GetNumParts(), 2);
  EXPECT_EQ(arc.GetNumPoints(), 5);
  EXPECT_EQ(arc.GetPartSize(0), 3);
  EXPECT_EQ(arc.GetPartSize(1), 2);
  // Part 1 starts at point 3, so its point 1 is the fifth of the arc. M reads as 0 since the block
  // has none.
  EXPECT_TRUE(GisIsSamePoint3D(arc.GetPoint3D(1, 1), TGIS_Point3D{6, 6, 16, 0}));
  EXPECT_EQ(arc.PointsZMin(), 10);
  EXPECT_EQ(arc.PointsZMax(), 16);
  EXPECT_TRUE(GisIsSameExtent(arc.Extent(), TGIS_Extent{0, 0, 6, 6}));
}

TEST(ShapeMapping, TheFirstEditUnmapsAndNeverWritesTheForeignBuffer)
{
  // One entry for each way of changing a shape. Each runs on a fresh block and shape, because only
  // the first edit of a mapped shape has to unmap it.
  const std::vector<std::pair<const char *, std::function<void(TGIS_Shape &)>>> edits{
      {"AddPoint", [](TGIS_Shape &s) { s.AddPoint3D(TGIS_Point3D{7, 7, 17, 0}); }},
      {"PutPoint in place", [](TGIS_Shape &s) { s.PutPoint3D(0, 1, TGIS_Point3D{9, 9, 19, 0}); }},
      {"PutPoint from two coordinates", [](TGIS_Shape &s) { s.PutPoint(1, 0, TGIS_Point{8, 8}); }},
      {"InsertPoint", [](TGIS_Shape &s) { s.InsertPoint3D(0, 0, TGIS_Point3D{-1, -1, 1, 0}); }},
      {"DeletePoint", [](TGIS_Shape &s) { s.DeletePoint3D(0, 0); }},
      {"AddPart", [](TGIS_Shape &s) { s.AddPart(); }},
      {"Reset", [](TGIS_Shape &s) { s.Reset(); }},
      {"Lock and Unlock", [](TGIS_Shape &s) {
         s.Lock(gisLockExtent);
         s.AddPoint3D(TGIS_Point3D{3, 9, 30, 0});
         s.Unlock();
       }},
  };
  for (const auto &[name, edit] : edits) {
    SCOPED_TRACE(name);
    const Block block = arcXYZ();
    const std::vector<std::uint8_t> before = block.bytes();
    TestArc arc(nullptr, block.block(QString()), true, 3, nullptr, gisDimensionXYZ);
    const TGIS_Point3D untouched = arc.GetPoint3D(1, 1);
    edit(arc);
    EXPECT_FALSE(arc.IsMapped());
    EXPECT_FALSE(pointsInto(arc.Parts(), block));
    EXPECT_FALSE(pointsInto(arc.Points(), block));
    EXPECT_FALSE(pointsInto(arc.PointsZ(), block));
    EXPECT_EQ(block.bytes(), before);
    // Edits that empty the shape or change the number of parts or the size of part 1 skip this
    // check. After InsertPoint the second part starts at point 4 instead of 3 and after
    // DeletePoint at 2, yet its last point must still read the same.
    if (!arc.IsEmpty() && arc.GetNumParts() == 2 && arc.GetPartSize(1) == 2) {
      EXPECT_TRUE(GisIsSamePoint3D(arc.GetPoint3D(1, 1), untouched));
    }
  }
}

TEST(ShapeMapping, EditsOfAnUnmappedShapeLandInItsOwnCopy)
{
  const Block block = arcXYZ();
  TestArc arc(nullptr, block.block(QString()), true, 3, nullptr, gisDimensionXYZ);
  arc.PutPoint3D(0, 1, TGIS_Point3D{9, 9, 19, 0});
  EXPECT_TRUE(GisIsSamePoint3D(arc.GetPoint3D(0, 1), TGIS_Point3D{9, 9, 19, 0}));
  EXPECT_TRUE(GisIsSamePoint3D(arc.GetPoint3D(0, 2), TGIS_Point3D{2, 0, 12, 0}));
  // The Z range is recomputed with the edit: it came from the block as 10 to 16, and the new value
  // 19 raises the maximum.
  EXPECT_EQ(arc.PointsZMax(), 19);
  // A second shape over the same block still sees (1 1 11), so the edit did not reach the shared
  // bytes.
  TestArc again(nullptr, block.block(QString()), true, 3, nullptr, gisDimensionXYZ);
  EXPECT_TRUE(GisIsSamePoint3D(again.GetPoint3D(0, 1), TGIS_Point3D{1, 1, 11, 0}));
}

TEST(ShapeMapping, AnUnmappedReadCopiesTheBlock)
{
  Block block = arcXYZ();
  TestArc arc(nullptr, block.block(QString()), false, 3, nullptr, gisDimensionXYZ);
  EXPECT_FALSE(arc.IsMapped());
  EXPECT_FALSE(pointsInto(arc.Parts(), block));
  EXPECT_FALSE(pointsInto(arc.Points(), block));
  EXPECT_FALSE(pointsInto(arc.PointsZ(), block));
  // Replaces the storage the shape was read from. A shape that had kept a pointer into it would no
  // longer find its coordinates there.
  block = Block();
  EXPECT_TRUE(GisIsSamePoint3D(arc.GetPoint3D(0, 2), TGIS_Point3D{2, 0, 12, 0}));
  EXPECT_EQ(arc.PointsZMin(), 10);
}

TEST(ShapeMapping, CopiesShareOnlyAMappedSource)
{
  const Block block = arcXYZ();
  TestArc mapped(nullptr, block.block(QString()), true, 3, nullptr, gisDimensionXYZ);
  TestArc shared;
  // Assigning from a mapped shape copies the pointers, so both shapes now depend on the block. An
  // owned source is copied in full instead, since its storage can change or go away with it.
  shared.Assign(mapped);
  EXPECT_TRUE(shared.IsMapped());
  EXPECT_EQ(shared.Points(), mapped.Points());
  EXPECT_EQ(shared.Uid(), 3);

  TestArc owned;
  owned.AddPoint(TGIS_Point{1, 2});
  TestArc copy;
  copy.Assign(owned);
  EXPECT_FALSE(copy.IsMapped());
  EXPECT_NE(copy.Points(), owned.Points());
  owned.PutPoint(0, 0, TGIS_Point{5, 5});
  EXPECT_TRUE(GisIsSamePoint(copy.GetPoint(0, 0), TGIS_Point{1, 2}));
}

TEST(ShapeMapping, MultipointAndMultipatchBlocksMapByKind)
{
  Block multipoint;
  multipoint.f64s({1, 2, 5, 6}).i32(3).f64s({1, 2, 3, 4, 5, 6});
  multipoint.f64s({1000, 1020}).f64s({1000, 1010, 1020});
  TestMultiPoint points(nullptr, multipoint.block(QString()), true, 1, nullptr, gisDimensionXYM);
  // A multipoint has no part count or offsets: 32 bytes of extent and a 4-byte count put the
  // points at 36. Three points take 48 bytes and the M range 16, so the M values follow at 100.
  EXPECT_EQ(points.Points(), multipoint.data() + 36);
  EXPECT_EQ(points.PointsM(), multipoint.data() + 36 + 48 + 16);
  EXPECT_EQ(points.PointsZ(), nullptr);
  EXPECT_EQ(points.GetNumPoints(), 3);
  EXPECT_EQ(points.GetPoint3D(0, 2).M, 1020);
  EXPECT_EQ(points.PointsMMax(), 1020);

  Block patch;
  patch.f64s({0, 0, 1, 1}).i32(2).i32(4).i32(0).i32(3).i32(gisPartTypeTriangleFan).i32(77);
  patch.f64s({0, 0, 1, 0, 1, 1, 0, 1});
  patch.f64s({0, 3}).f64s({0, 1, 2, 3}).f64s({0, 0}).f64s({0, 0, 0, 0});
  TestMultiPatch multipatch(nullptr, patch.block(QString()), true, 1, nullptr, gisDimensionXYZM);
  // The part types lie between the part offsets and the points: 40 bytes of header and 8 of
  // offsets put them at 48, and two 4-byte types put the points at 56.
  EXPECT_EQ(multipatch.PartTypes(), patch.data() + 48);
  EXPECT_EQ(multipatch.Points(), patch.data() + 56);
  EXPECT_EQ(multipatch.GetPartType(0), gisPartTypeTriangleFan);
  // A code outside the enumeration reads as a ring.
  EXPECT_EQ(multipatch.GetPartType(1), gisPartTypeRing);
  EXPECT_EQ(multipatch.GetPoint3D(1, 0).Z, 3);
}

// One malformed block with the shape kind and dimension to read it as. The Block is held by value,
// so its bytes live as long as the case list.
struct BadBlockCase
{
  const char *name;
  TGIS_ShapeType kind;
  TGIS_DimensionType dim;
  Block block;
};

TEST(ShapeMapping, TruncatedOrInconsistentBlocksAreRejectedBeforeMapping)
{
  const auto arcHeader = [](std::int32_t parts, std::int32_t points) {
    Block b;
    b.f64s({0, 0, 1, 1}).i32(parts).i32(points);
    return b;
  };
  std::vector<BadBlockCase> cases;
  cases.push_back({"header cut short", gisShapeTypeArc, gisDimensionXY, Block().f64s({0, 0, 1, 1}).i32(1)});
  cases.push_back({"negative part count", gisShapeTypeArc, gisDimensionXY, arcHeader(-1, 0)});
  cases.push_back({"negative point count", gisShapeTypeArc, gisDimensionXY, arcHeader(1, -2).i32(0)});
  // The points would need 0x7FFFFFFF * 16 bytes. In 32 bits that product wraps to 0xFFFFFFF0, or
  // -16 when signed, which could pass a length check, so the size must be computed in a wider
  // type.
  cases.push_back({"point count past 32 bits of bytes", gisShapeTypeArc, gisDimensionXY,
                   arcHeader(1, 0x7FFFFFFF).i32(0).f64s({1, 1})});
  // 0x40000001 * 4 wraps to 4 in 32 bits, just the size of the single offset present here.
  cases.push_back({"part count past 32 bits of bytes", gisShapeTypeArc, gisDimensionXY,
                   arcHeader(0x40000001, 1).i32(0).f64s({1, 1})});
  cases.push_back({"first part offset not 0", gisShapeTypeArc, gisDimensionXY, arcHeader(1, 1).i32(1).f64s({1, 1})});
  cases.push_back({"decreasing part offsets", gisShapeTypeArc, gisDimensionXY,
                   arcHeader(3, 3).i32(0).i32(2).i32(1).f64s({1, 1, 2, 2, 3, 3})});
  // Offset 3 is beyond the two points; it would give the first part three points and the second a
  // negative size.
  cases.push_back({"part offset past the points", gisShapeTypeArc, gisDimensionXY,
                   arcHeader(2, 2).i32(0).i32(3).f64s({1, 1, 2, 2})});
  cases.push_back({"points cut short", gisShapeTypePolygon, gisDimensionXY, arcHeader(1, 2).i32(0).f64s({1, 1, 2})});
  cases.push_back({"missing Z block", gisShapeTypeArc, gisDimensionXYZ, arcHeader(1, 2).i32(0).f64s({1, 1, 2, 2})});
  // Two points need a 16-byte range and 16 bytes of Z values; only 24 bytes are there.
  cases.push_back({"Z block cut short", gisShapeTypeArc, gisDimensionXYZ,
                   arcHeader(1, 2).i32(0).f64s({1, 1, 2, 2}).f64s({0, 1, 0})});
  cases.push_back({"missing M block", gisShapeTypeArc, gisDimensionXYZM,
                   arcHeader(1, 2).i32(0).f64s({1, 1, 2, 2}).f64s({0, 1, 0, 1})});
  // Two part types take 8 bytes, but the block ends after the first.
  cases.push_back({"multipatch part types cut short", gisShapeTypeMultiPatch, gisDimensionXY,
                   arcHeader(2, 2).i32(0).i32(1).i32(5)});
  cases.push_back({"multipoint cut short", gisShapeTypeMultiPoint, gisDimensionXY,
                   Block().f64s({0, 0, 1, 1}).i32(2).f64s({1, 1, 2})});
  cases.push_back({"multipoint with a negative count", gisShapeTypeMultiPoint, gisDimensionXY,
                   Block().f64s({0, 0, 1, 1}).i32(-1)});
  cases.push_back({"point without its M", gisShapeTypePoint, gisDimensionXYZM, Block().f64s({1, 2, 3})});

  for (const BadBlockCase &c : cases) {
    SCOPED_TRACE(c.name);
    const QString source = QStringLiteral("/data/roads.shp");
    const TGIS_GeometryBlock block = c.block.block(source);
    std::unique_ptr<TGIS_Shape> shape;
    try {
      switch (c.kind) {
      case gisShapeTypeArc: shape = std::make_unique<TestArc>(nullptr, block, true, 1, nullptr, c.dim); break;
      case gisShapeTypePolygon: shape = std::make_unique<TestPolygon>(nullptr, block, true, 1, nullptr, c.dim); break;
      case gisShapeTypeMultiPatch:
        shape = std::make_unique<TestMultiPatch>(nullptr, block, true, 1, nullptr, c.dim);
        break;
      case gisShapeTypeMultiPoint:
        shape = std::make_unique<TestMultiPoint>(nullptr, block, true, 1, nullptr, c.dim);
        break;
      default: shape = std::make_unique<TestPoint>(nullptr, block, true, 1, nullptr, c.dim); break;
      }
      // Reached only when the constructor returned without throwing. The failure is not fatal, so
      // the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const EGIS_Exception &e) {
      EXPECT_EQ(e.Message(), QStringLiteral("0034 File \"/data/roads.shp\" has wrong format or was corrupted"));
    }
  }
}

TEST(ShapeMapping, ARejectedBlockLeavesTheShapeEmpty)
{
  const Block good = arcXYZ();
  TestArc arc(nullptr, good.block(QString()), true, 4, nullptr, gisDimensionXYZ);
  Block bad;
  // Announces five points, 80 bytes, and ends before the first of them.
  bad.f64s({0, 0, 1, 1}).i32(1).i32(5).i32(0);
  // The arc already holds a good mapped block. Its old pointers must not survive the failed call,
  // or the shape would go on showing geometry that was meant to be replaced.
  EXPECT_THROW(arc.Recreate(nullptr, bad.block(QStringLiteral("layer")), true, 4, nullptr, gisDimensionXYZ),
               EGIS_Exception);
  EXPECT_TRUE(arc.IsEmpty());
  EXPECT_FALSE(arc.IsMapped());
  EXPECT_EQ(arc.Parts(), nullptr);
  EXPECT_EQ(arc.Points(), nullptr);
  EXPECT_EQ(arc.GetNumPoints(), 0);
  // The shape stays usable.
  arc.AddPoint3D(TGIS_Point3D{1, 2, 3, 0});
  EXPECT_EQ(arc.GetNumPoints(), 1);
}

TEST(ShapeMapping, BytesAfterTheLastBlockAreAllowed)
{
  Block block = arcXYZ();
  // The arc needs 184 bytes and now gets 208. The length is only a lower bound, so the surplus is
  // ignored and the earlier offsets do not move.
  block.f64s({99, 98, 97});
  TestArc arc(nullptr, block.block(QString()), true, 1, nullptr, gisDimensionXYZ);
  EXPECT_EQ(arc.GetNumPoints(), 5);
  EXPECT_EQ(arc.GetPoint3D(1, 1).Z, 16);
}
