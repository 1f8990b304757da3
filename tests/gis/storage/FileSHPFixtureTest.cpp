/*
 * Reads shapefiles through their index and checks the geometry against a text listing of the same
 * layer. The index entry of a record positions the main file, then the record header and the body
 * are read on the same cursor. A test shape is laid over the body bytes and its coordinates are
 * unpacked into nested vectors that compare directly with the parsed listing. The dimension for
 * that shape comes from the listing's WKT, not from the record's type code.
 */
#include "gis/storage/GisFileSHP.h"
#include "tests/support/OgrInfoFixture.h"
#include "tests/support/ShapeTestKinds.h"

#include <QFile>

#include <gtest/gtest.h>

#include <vector>

// Shapefiles written by GDAL (tests/fixtures/shape/COMMANDS.txt) read record by record through the
// index, each geometry compared with what `ogrinfo -al` printed for it.

namespace {

const QString shapefileFixtureDir = QStringLiteral(CARTEVA_TEST_FIXTURES "/shape/files/");

// The spaces around the tag keep the tests apart: " ZM " contains neither " Z " nor " M ", so
// "POINT ZM (1 2 3 4)" gives XYZM, and text without a tag falls through to XY.
TGIS_DimensionType dimensionOfWktForShpFixture(const QString &wkt)
{
  if (wkt.contains(QLatin1String(" ZM ")))
    return gisDimensionXYZM;
  if (wkt.contains(QLatin1String(" Z ")))
    return gisDimensionXYZ;
  if (wkt.contains(QLatin1String(" M ")))
    return gisDimensionXYM;
  return gisDimensionXY;
}

// The caller must keep the cursor's body alive while the shape is used, since the block is built
// from a span and not from a container. A kind without a case yields null, which the test asserts
// against.
std::unique_ptr<TGIS_Shape> shapeOverBodyForShpFixture(TGIS_ShapeType kind, std::span<const std::uint8_t> body,
                                                      TGIS_DimensionType dim, const QString &path)
{
  const TGIS_GeometryBlock block{body, path};
  switch (kind) {
  case gisShapeTypePoint: return std::make_unique<TestPoint>(nullptr, block, true, 1, nullptr, dim);
  case gisShapeTypeMultiPoint: return std::make_unique<TestMultiPoint>(nullptr, block, true, 1, nullptr, dim);
  case gisShapeTypeArc: return std::make_unique<TestArc>(nullptr, block, true, 1, nullptr, dim);
  case gisShapeTypePolygon: return std::make_unique<TestPolygon>(nullptr, block, true, 1, nullptr, dim);
  default: return nullptr;
  }
}

// The shape's parts as WKT tuples of its dimension (a multipoint's points are one part each, as
// WKT groups them).
std::vector<std::vector<std::vector<double>>> partsOfShapeForShpFixture(TGIS_Shape &shape)
{
  const TGIS_DimensionType dim = shape.Dimension();
  const auto tuple = [dim](const TGIS_Point3D &ptg) {
    std::vector<double> numbers{ptg.X, ptg.Y};
    // The tuple length follows the dimension: XY gives two numbers, XYZM four, and XYM gives {X,
    // Y, M} with no gap for Z, as WKT prints it.
    if (GisDimensionHasZ(dim))
      numbers.push_back(ptg.Z);
    if (GisDimensionHasM(dim))
      numbers.push_back(ptg.M);
    return numbers;
  };
  std::vector<std::vector<std::vector<double>>> parts;
  if (shape.ShapeType() == gisShapeTypePoint) {
    parts.push_back({tuple(shape.GetPoint3D(0, 0))});
  } else if (shape.ShapeType() == gisShapeTypeMultiPoint) {
    // The points of a multipoint sit in part 0, so the index runs over positions and not over
    // parts.
    for (std::int32_t i = 0; i < shape.GetNumPoints(); ++i)
      parts.push_back({tuple(shape.GetPoint3D(0, i))});
  } else {
    for (std::int32_t part = 0; part < shape.GetNumParts(); ++part) {
      std::vector<std::vector<double>> points;
      for (std::int32_t pos = 0; pos < shape.GetPartSize(part); ++pos)
        points.push_back(tuple(shape.GetPoint3D(part, pos)));
      parts.push_back(points);
    }
  }
  return parts;
}

// The parameter is a base name; the .shp, .shx and .ogrinfo.txt files beside each other must share
// it.
class ShapefileFixtures : public ::testing::TestWithParam<const char *>
{
};

} // namespace

TEST_P(ShapefileFixtures, RecordsReadAsOgrInfoShowsThem)
{
  const QString name = QString::fromLatin1(GetParam());
  const OgrInfoLayer info = ReadOgrInfoLayer(shapefileFixtureDir + name + QStringLiteral(".ogrinfo.txt"));
  const QString shpPath = shapefileFixtureDir + name + QStringLiteral(".shp");
  TGIS_FileSHP shp(shpPath, gisStreamRead);
  TGIS_FileSHX shx(shapefileFixtureDir + name + QStringLiteral(".shx"), gisStreamRead);
  shp.CursorOpen(1);
  shx.CursorOpen(1);

  // Both counts are asserted, because the loop below indexes the feature list by record number.
  ASSERT_EQ(shx.RecordsCount(), info.featureCount);
  ASSERT_EQ(std::size_t(info.featureCount), info.features.size());
  EXPECT_EQ(shp.FileLength, QFile(shpPath).size());
  const TGIS_Extent3D extent = shp.ReadExtent();
  EXPECT_DOUBLE_EQ(extent.XMin, info.extent[0]);
  EXPECT_DOUBLE_EQ(extent.YMin, info.extent[1]);
  EXPECT_DOUBLE_EQ(extent.XMax, info.extent[2]);
  EXPECT_DOUBLE_EQ(extent.YMax, info.extent[3]);

  for (std::int32_t uid = 1; uid <= shx.RecordsCount(); ++uid) {
    const OgrInfoFeature &feature = info.features[std::size_t(uid - 1)];
    shp.PositionAt(shx.ReadRecord(uid, 1));
    const TGIS_RecordSHP &rec = shp.ReadRecord(1);
    EXPECT_EQ(rec.RecordNumber, uid);
    const auto body = shp.ReadOffset(1);
    // A feature without WKT corresponds to a null record, which has a header but an empty body and
    // no kind.
    if (feature.wkt.isEmpty()) {
      EXPECT_TRUE(body.empty()) << name.toStdString() << " " << uid;
      EXPECT_EQ(rec.ShapeType, gisShapeTypeUnknown);
      continue;
    }
    ASSERT_FALSE(body.empty()) << name.toStdString() << " " << uid;
    // Z records of GDAL carry no M values: the layer finds that out from the body's length; here
    // the WKT says so.
    const TGIS_DimensionType dim = dimensionOfWktForShpFixture(feature.wkt);
    // Type codes have no "Z without M" variant: a Z record such as code 11 reads as XYZM. The
    // record therefore claims M for a WKT with either Z or M.
    EXPECT_EQ(GisDimensionHasM(rec.Dimension), GisDimensionHasM(dim) || GisDimensionHasZ(dim));
    auto shape = shapeOverBodyForShpFixture(rec.ShapeType, body, dim, shpPath);
    ASSERT_TRUE(shape) << name.toStdString() << " " << uid;
    // The comparison is exact, with no tolerance, so part grouping, point order and each double
    // must match.
    EXPECT_EQ(partsOfShapeForShpFixture(*shape), feature.parts)
        << name.toStdString() << " " << uid << ": " << feature.wkt.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(GdalWritten, ShapefileFixtures,
                         ::testing::Values("point_xy", "point_z", "point_m", "point_zm", "multipoint_xy",
                                           "multipoint_z", "multipoint_m", "multipoint_zm", "line_xy", "line_z",
                                           "line_m", "line_zm", "polygon_xy", "polygon_z", "polygon_m",
                                           "polygon_zm", "attributes", "polish"));
