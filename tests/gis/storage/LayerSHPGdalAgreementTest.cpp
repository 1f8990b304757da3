#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/storage/GisLayerSHP.h"
#include "gis/vector/GisShape.h"
#include "platform/rtl/DateTime.h"
#include "tests/support/OgrInfoExpectations.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Every kind a shapefile holds, in every dimension, written by a shapefile layer twice (direct
// write, and an export of a memory layer), with a field of every type and a row of nulls, in
// EPSG 2180 and UTF-8: both give the committed bytes, and what `ogrinfo -al` read from those bytes
// (recorded beside them, tests/fixtures/shape/COMMANDS.txt) is what was written. Set
// CARTEVA_REWRITE_SHAPE_FIXTURES to write the committed files again.

namespace {

const QString agreementFixtureDir = QStringLiteral(CARTEVA_TEST_FIXTURES "/shape/layers/");

struct AgreementCase
{
  const char *name;
  TGIS_ShapeType kind;
  TGIS_DimensionType dim;
  // The layer's geometry as GDAL names it (an XYZ layer's records carry an M section of "no
  // data", which GDAL reads as no measures; GDAL reads a multipatch as multipolygons of any kind,
  // without M).
  const char *gdalGeometry;
};

const AgreementCase agreementCases[] = {
    {"point_xy", gisShapeTypePoint, gisDimensionXY, "Point"},
    {"point_z", gisShapeTypePoint, gisDimensionXYZ, "3D Point"},
    {"point_m", gisShapeTypePoint, gisDimensionXYM, "Measured Point"},
    {"point_zm", gisShapeTypePoint, gisDimensionXYZM, "3D Measured Point"},
    {"multipoint_xy", gisShapeTypeMultiPoint, gisDimensionXY, "Multi Point"},
    {"multipoint_z", gisShapeTypeMultiPoint, gisDimensionXYZ, "3D Multi Point"},
    {"multipoint_m", gisShapeTypeMultiPoint, gisDimensionXYM, "Measured Multi Point"},
    {"multipoint_zm", gisShapeTypeMultiPoint, gisDimensionXYZM, "3D Measured Multi Point"},
    {"line_xy", gisShapeTypeArc, gisDimensionXY, "Line String"},
    {"line_z", gisShapeTypeArc, gisDimensionXYZ, "3D Line String"},
    {"line_m", gisShapeTypeArc, gisDimensionXYM, "Measured Line String"},
    {"line_zm", gisShapeTypeArc, gisDimensionXYZM, "3D Measured Line String"},
    {"polygon_xy", gisShapeTypePolygon, gisDimensionXY, "Polygon"},
    {"polygon_z", gisShapeTypePolygon, gisDimensionXYZ, "3D Polygon"},
    {"polygon_m", gisShapeTypePolygon, gisDimensionXYM, "Measured Polygon"},
    {"polygon_zm", gisShapeTypePolygon, gisDimensionXYZM, "3D Measured Polygon"},
    {"multipatch_zm", gisShapeTypeMultiPatch, gisDimensionXYZM, "Unknown (any)"},
};

using AgreementRing = std::vector<std::pair<double, double>>;

// The parts of each kind around a place in EPSG 2180: a point, three points, a line of two parts,
// a polygon whose outer ring runs clockwise around a counter-clockwise hole (the multipatch's outer
// and inner ring).
std::vector<AgreementRing> agreementParts(TGIS_ShapeType kind, double x, double y)
{
  switch (kind) {
  case gisShapeTypePoint: return {{{x, y}}};
  case gisShapeTypeMultiPoint: return {{{x, y}}, {{x + 10, y + 5}}, {{x + 20, y - 5}}};
  case gisShapeTypeArc: return {{{x, y}, {x + 100, y + 50}}, {{x + 200, y}, {x + 250, y + 10}, {x + 300, y - 20}}};
  default:
    return {{{x, y}, {x, y + 100}, {x + 100, y + 100}, {x + 100, y}, {x, y}},
            {{x + 20, y + 20}, {x + 40, y + 20}, {x + 40, y + 40}, {x + 20, y + 40}, {x + 20, y + 20}}};
  }
}

struct AgreementRow
{
  double x, y;
  Variant name, count, length, ratio, active, built;
};

const AgreementRow agreementRows[] = {
    {500000.5, 300000.25, Variant(QString::fromUtf8("Łódź")), Variant(std::int32_t(12)), Variant(1234.567),
     Variant(0.125), Variant(true), Variant::FromDate(EncodeDate(2020, 5, 17))},
    {650000, 450000.75, Variant(QString::fromUtf8("Kraków")), Variant(std::int32_t(-3)), Variant(0.5),
     Variant(-2.75), Variant(false), Variant::FromDate(EncodeDate(1999, 12, 31))},
    {420000, 610000, Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null(),
     Variant::Null()},
};

const char *const agreementFieldNames[] = {"NAME", "COUNT", "LENGTH", "RATIO", "ACTIVE", "BUILT"};

void addAgreementFields(TGIS_LayerVector &layer)
{
  layer.AddField(QStringLiteral("NAME"), gisFieldTypeString, 20, 0);
  layer.AddField(QStringLiteral("COUNT"), gisFieldTypeNumber, 6, 0);
  layer.AddField(QStringLiteral("LENGTH"), gisFieldTypeNumber, 12, 3);
  layer.AddField(QStringLiteral("RATIO"), gisFieldTypeFloat, 20, 6);
  layer.AddField(QStringLiteral("ACTIVE"), gisFieldTypeBoolean, 1, 0);
  layer.AddField(QStringLiteral("BUILT"), gisFieldTypeDate, 8, 0);
}

// The memory layer both ways write: three shapes, Z = 100 + i and M = 1000 + 10 i for the
// layer's i-th point.
void fillAgreementSource(TGIS_LayerVector &source, const AgreementCase &c)
{
  source.SetCodePage(65001);
  source.SetCSByEPSG(2180);
  addAgreementFields(source);
  source.Open();
  std::int32_t index = 0;
  for (const AgreementRow &row : agreementRows) {
    TGIS_Shape *shape = source.CreateShape(c.kind, c.dim);
    ASSERT_NE(shape, nullptr) << c.name;
    const std::vector<AgreementRing> parts = agreementParts(c.kind, row.x, row.y);
    for (std::size_t part = 0; part < parts.size(); ++part) {
      shape->AddPart();
      for (const auto &[x, y] : parts[part]) {
        shape->AddPoint3D({x, y, 100.0 + index, 1000.0 + 10.0 * index});
        ++index;
      }
      if (c.kind == gisShapeTypeMultiPatch)
        shape->SetPartType(std::int32_t(part), part == 0 ? gisPartTypeOuterRing : gisPartTypeInnerRing);
    }
    const Variant values[] = {row.name, row.count, row.length, row.ratio, row.active, row.built};
    for (std::size_t field = 0; field < std::size(values); ++field)
      shape->SetField(QString::fromLatin1(agreementFieldNames[field]), values[field]);
  }
}

void directWriteAgreement(TGIS_LayerVector &source, const AgreementCase &c, const QString &path)
{
  TGIS_LayerSHP target;
  target.SetCodePage(65001);
  target.SetCSByEPSG(2180);
  addAgreementFields(target);
  target.InitializeDirectWrite(path, source.Extent(), c.kind, c.dim);
  for (TGIS_Shape *shape : source.Loop())
    target.WriteShapeDirect(shape);
  target.FinalizeDirectWrite();
}

void exportAgreement(TGIS_LayerVector &source, const QString &path)
{
  TGIS_LayerSHP target;
  target.SetPath(path);
  target.SetCodePage(65001);
  target.SetCSByEPSG(2180);
  target.ImportLayer(&source, GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false);
}

QByteArray agreementBytes(const QString &path)
{
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  QByteArray bytes = file.readAll();
  // The table header's date (bytes 1 to 3) changes with the day of writing.
  if (path.endsWith(QLatin1String(".dbf")) && bytes.size() >= 4)
    bytes.replace(1, 3, QByteArray(3, '\0'));
  return bytes;
}

class LayerSHPGdalAgreement : public ::testing::TestWithParam<AgreementCase>
{
};

} // namespace

TEST_P(LayerSHPGdalAgreement, BothWaysWriteTheCommittedBytesThatGdalRead)
{
  const AgreementCase &c = GetParam();
  TGIS_LayerVector source;
  fillAgreementSource(source, c);
  if (HasFatalFailure())
    return;
  const QString name = QString::fromLatin1(c.name);

  if (qEnvironmentVariableIsSet("CARTEVA_REWRITE_SHAPE_FIXTURES")) {
    QDir().mkpath(agreementFixtureDir);
    for (const char *ext : {".shp", ".shx", ".dbf", ".prj", ".cpg"})
      QFile::remove(agreementFixtureDir + name + QLatin1String(ext));
    directWriteAgreement(source, c, agreementFixtureDir + name + QStringLiteral(".shp"));
    GTEST_SKIP() << "written into " << agreementFixtureDir.toStdString();
  }

  QTemporaryDir dir;
  QDir(dir.path()).mkdir(QStringLiteral("direct"));
  QDir(dir.path()).mkdir(QStringLiteral("export"));
  directWriteAgreement(source, c, dir.filePath(QStringLiteral("direct/") + name + QStringLiteral(".shp")));
  exportAgreement(source, dir.filePath(QStringLiteral("export/") + name + QStringLiteral(".shp")));
  for (const char *way : {"direct/", "export/"})
    for (const char *ext : {".shp", ".shx", ".dbf", ".prj", ".cpg"})
      EXPECT_EQ(agreementBytes(dir.filePath(QLatin1String(way) + name + QLatin1String(ext))),
                agreementBytes(agreementFixtureDir + name + QLatin1String(ext)))
          << way << ext;

  // This program reads both back in the dimension they were written in (a multipatch always
  // carries Z and M).
  if (c.kind != gisShapeTypeMultiPatch) {
    for (const char *way : {"direct/", "export/"}) {
      TGIS_LayerSHP back;
      back.SetPath(dir.filePath(QLatin1String(way) + name + QStringLiteral(".shp")));
      back.Open();
      for (TGIS_Shape *shape : back.Loop())
        EXPECT_EQ(shape->Dimension(), c.dim) << way << " record " << shape->Uid();
      // The first record read tells the layer's.
      EXPECT_EQ(back.DefaultDimension(), c.dim) << way;
    }
  }

  // What GDAL read from the committed bytes: kind, count, box, every vertex, every value, the system.
  const QString ogrInfoPath = agreementFixtureDir + name + QStringLiteral(".ogrinfo.txt");
  const OgrInfoLayer info = ReadOgrInfoLayer(ogrInfoPath);
  ASSERT_EQ(info.featureCount, 3);
  ASSERT_EQ(info.features.size(), 3u);
  const TGIS_Extent extent = source.Extent();
  EXPECT_DOUBLE_EQ(info.extent[0], extent.XMin);
  EXPECT_DOUBLE_EQ(info.extent[1], extent.YMin);
  EXPECT_DOUBLE_EQ(info.extent[2], extent.XMax);
  EXPECT_DOUBLE_EQ(info.extent[3], extent.YMax);
  EXPECT_EQ(info.geometryType, QString::fromLatin1(c.gdalGeometry));
  std::size_t row = 0;
  for (TGIS_Shape *shape : source.Loop()) {
    const OgrInfoFeature &feature = info.features[row];
    auto parts = OgrInfoPartsOfShape(*shape);
    auto shownParts = feature.parts;
    if (c.kind == gisShapeTypeMultiPatch)
      for (auto &part : parts)
        for (auto &tuple : part)
          tuple.resize(3);
    if (c.kind == gisShapeTypeMultiPoint) {
      // GDAL shows each point of a multipoint in parentheses of its own.
      std::vector<std::vector<double>> points;
      for (const auto &part : shownParts)
        points.insert(points.end(), part.begin(), part.end());
      shownParts = {points};
    }
    EXPECT_EQ(shownParts, parts) << feature.wkt.toStdString();
    const AgreementRow &written = agreementRows[row];
    const Variant values[] = {written.name, written.count, written.length, written.ratio, written.active, written.built};
    for (std::size_t field = 0; field < std::size(values); ++field) {
      const QString name = QString::fromLatin1(agreementFieldNames[field]);
      const std::string where = name.toStdString() + " of " + std::to_string(row + 1);
      const auto shown = feature.values.find(name);
      // GDAL leaves a blank date unset and does not show it.
      if (shown == feature.values.end())
        EXPECT_TRUE(values[field].IsNull()) << where << " is missing";
      else
        ExpectOgrInfoValue(shown->second.second, values[field], where);
    }
    ++row;
  }
  QFile recorded(ogrInfoPath);
  ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(recorded.readAll());
  // The identifier GDAL found for the projected system (the last member of its PROJCRS).
  EXPECT_TRUE(text.contains(QStringLiteral("ID[\"EPSG\",2180]]"))) << "GDAL did not identify EPSG 2180";
}

INSTANTIATE_TEST_SUITE_P(AllKinds, LayerSHPGdalAgreement, ::testing::ValuesIn(agreementCases),
                         [](const ::testing::TestParamInfo<AgreementCase> &info) {
                           return std::string(info.param.name);
                         });
