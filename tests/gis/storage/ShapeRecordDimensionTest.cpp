#include "gis/core/GisRawBytes.h"
#include "gis/storage/GisShapeRecordDimension.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct RecordDimensionCase
{
  TGIS_ShapeType kind;
  std::int32_t parts;
  std::int32_t points;
  std::size_t length;
  TGIS_DimensionType expected;
};

// A body of the given length whose header holds the counts.
std::vector<std::uint8_t> bodyForRecordDimensionTest(const RecordDimensionCase &c)
{
  std::vector<std::uint8_t> body(c.length, 0);
  if (c.kind == gisShapeTypeMultiPoint && c.length >= 36)
    GisSetRawInt32(body.data() + 32, c.points);
  if (c.kind != gisShapeTypeMultiPoint && c.kind != gisShapeTypePoint && c.length >= 40) {
    GisSetRawInt32(body.data() + 32, c.parts);
    GisSetRawInt32(body.data() + 36, c.points);
  }
  return body;
}

TEST(ShapeRecordDimension, TheBodyLengthTellsWhetherZAndMArePresent)
{
  const RecordDimensionCase cases[] = {
      {gisShapeTypePoint, 0, 1, 16, gisDimensionXY},
      {gisShapeTypePoint, 0, 1, 24, gisDimensionXYZ},
      {gisShapeTypePoint, 0, 1, 32, gisDimensionXYZM},
      // Multipoint of 2: XY part 68 bytes, Z block 32.
      {gisShapeTypeMultiPoint, 0, 2, 68, gisDimensionXY},
      {gisShapeTypeMultiPoint, 0, 2, 85, gisDimensionXYZ},
      {gisShapeTypeMultiPoint, 0, 2, 100, gisDimensionXYZ},
      {gisShapeTypeMultiPoint, 0, 2, 132, gisDimensionXYZM},
      // Line of 3 points in 1 part: 92, 132, 172 bytes as GDAL writes XY, Z and ZM.
      {gisShapeTypeArc, 1, 3, 92, gisDimensionXY},
      {gisShapeTypeArc, 1, 3, 132, gisDimensionXYZ},
      {gisShapeTypeArc, 1, 3, 172, gisDimensionXYZM},
      {gisShapeTypePolygon, 2, 10, 40 + 8 + 160, gisDimensionXY},
      {gisShapeTypePolygon, 2, 10, 40 + 8 + 160 + 96, gisDimensionXYZ},
      {gisShapeTypePolygon, 2, 10, 40 + 8 + 160 + 192, gisDimensionXYZM},
      // A multipatch's bound is 4 bytes larger than the layout after its part types.
      {gisShapeTypeMultiPatch, 1, 3, 96 + 20, gisDimensionXY},
      {gisShapeTypeMultiPatch, 1, 3, 96 + 21, gisDimensionXYZ},
      {gisShapeTypeMultiPatch, 1, 3, 96 + 40, gisDimensionXYZ},
      {gisShapeTypeMultiPatch, 1, 3, 96 + 80, gisDimensionXYZM},
      // Too short for its counts: left to the block check.
      {gisShapeTypeArc, 1, 3, 12, gisDimensionXYZM},
      {gisShapeTypeMultiPoint, 0, 3, 20, gisDimensionXYZM},
  };
  for (const RecordDimensionCase &c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " length " << c.length);
    const std::vector<std::uint8_t> body = bodyForRecordDimensionTest(c);
    EXPECT_EQ(GisShapeRecordDimension(c.kind, gisDimensionXYZM, body), c.expected);
  }
}

TEST(ShapeRecordDimension, MeasuredRecordsWithoutTheirMBlockAreReadWithoutMeasures)
{
  const RecordDimensionCase cases[] = {
      {gisShapeTypePoint, 0, 1, 16, gisDimensionXY},
      {gisShapeTypePoint, 0, 1, 24, gisDimensionXYM},
      // Multipoint of 2: XY part 68 bytes, M block 32.
      {gisShapeTypeMultiPoint, 0, 2, 68, gisDimensionXY},
      {gisShapeTypeMultiPoint, 0, 2, 84, gisDimensionXY},
      {gisShapeTypeMultiPoint, 0, 2, 100, gisDimensionXYM},
      {gisShapeTypeArc, 1, 3, 92, gisDimensionXY},
      {gisShapeTypeArc, 1, 3, 132, gisDimensionXYM},
      {gisShapeTypePolygon, 2, 10, 40 + 8 + 160, gisDimensionXY},
      {gisShapeTypePolygon, 2, 10, 40 + 8 + 160 + 96, gisDimensionXYM},
      // Too short for its counts: left to the block check.
      {gisShapeTypeArc, 1, 3, 12, gisDimensionXYM},
  };
  for (const RecordDimensionCase &c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " length " << c.length);
    const std::vector<std::uint8_t> body = bodyForRecordDimensionTest(c);
    EXPECT_EQ(GisShapeRecordDimension(c.kind, gisDimensionXYM, body), c.expected);
  }
  // Plain records keep their declared dimension whatever their length.
  const std::vector<std::uint8_t> body(40, 0);
  EXPECT_EQ(GisShapeRecordDimension(gisShapeTypePoint, gisDimensionXY, body), gisDimensionXY);
}

} // namespace
