#include "gis/storage/GisLayerSHP.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "platform/rtl/DateTime.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// The exact bytes a shapefile's direct write puts into its three files: every kind in its
// dimensions, parts and holes, every field type with empty and long values, and enough records to
// pass many times through the streams' buffers. The digests were taken from the writer's output
// when it was known good; a change in how the files are written (buffering, number formatting,
// record assembly) must leave them as they are. (The XYZ polygons' digest was taken again when their
// records' M section came to hold "no data" instead of zeros.)

namespace {

struct WrittenLayerCase
{
  const char *Name;
  TGIS_ShapeType Kind;
  TGIS_DimensionType Dimension;
  std::int32_t Count;
  const char *ShpDigest;
  const char *ShxDigest;
  const char *DbfDigest;
};

// A repeatable coordinate: a spread of magnitudes and signs, with fractions that need every digit.
double coordinate(std::int32_t shape, std::int32_t vertex, std::int32_t axis)
{
  const double base = std::sin(shape * 12.9898 + vertex * 78.233 + axis * 37.719) * 43758.5453;
  return (base - std::floor(base)) * (axis == 0 ? 359.0 : 179.0) - (axis == 0 ? 179.5 : 89.5);
}

TGIS_Point3D vertexOf(std::int32_t shape, std::int32_t vertex)
{
  return {coordinate(shape, vertex, 0), coordinate(shape, vertex, 1), coordinate(shape, vertex, 2) * 10,
          coordinate(shape, vertex, 3)};
}

// A closed ring of the given size around a centre, clockwise, or counter-clockwise for a hole.
void addRing(TGIS_Shape &shape, const TGIS_Point3D &centre, double radius, std::int32_t size, bool hole)
{
  shape.AddPart();
  for (std::int32_t vertex = 0; vertex < size; ++vertex) {
    const double angle = (hole ? 2 : -2) * M_PI * vertex / size;
    shape.AddPoint3D({centre.X + radius * std::cos(angle), centre.Y + radius * std::sin(angle),
                      centre.Z + vertex, centre.M - vertex});
  }
}

void buildShape(TGIS_Shape &shape, TGIS_ShapeType kind, std::int32_t index)
{
  const TGIS_Point3D centre = vertexOf(index, 0);
  switch (kind) {
  case gisShapeTypePolygon:
    addRing(shape, centre, 0.5 + index % 7, 3 + index % 40, false);
    if (index % 3 == 0)
      addRing(shape, centre, 0.2, 4 + index % 5, true);
    break;
  case gisShapeTypeArc:
    for (std::int32_t part = 0; part < 1 + index % 3; ++part) {
      shape.AddPart();
      for (std::int32_t vertex = 0; vertex < 2 + (index + part) % 30; ++vertex)
        shape.AddPoint3D(vertexOf(index * 5 + part, vertex));
    }
    break;
  default:
    shape.AddPart();
    for (std::int32_t vertex = 0; vertex < (kind == gisShapeTypePoint ? 1 : 1 + index % 9); ++vertex)
      shape.AddPoint3D(vertexOf(index, vertex));
    break;
  }
}

void setFields(TGIS_Shape &shape, std::int32_t index)
{
  const QStringList names{QStringLiteral("Å"), QStringLiteral("a much longer name than the field holds at all"),
                          QString(), QStringLiteral("plain"), QStringLiteral("12.5")};
  shape.SetField(QStringLiteral("COUNT"), Variant(index % 3 == 0 ? -index * 7919 : index * 104729));
  shape.SetField(QStringLiteral("NAME"), Variant(names[index % names.size()]));
  if (index % 11 != 0)
    shape.SetField(QStringLiteral("RATIO"), Variant(coordinate(index, 9, index % 4) * std::pow(10.0, index % 9 - 4)));
  shape.SetField(QStringLiteral("WIDE"), Variant(coordinate(index, 3, 1) * 1e6));
  shape.SetField(QStringLiteral("FLAG"), Variant(index % 2 == 0));
  shape.SetField(QStringLiteral("DAY"), Variant::FromDate(EncodeDate(1970, 1, 1) + index * 37));
}

void addFields(TGIS_LayerVector &layer)
{
  layer.AddField(QStringLiteral("COUNT"), gisFieldTypeNumber, 10, 0);
  layer.AddField(QStringLiteral("NAME"), gisFieldTypeString, 12, 0);
  layer.AddField(QStringLiteral("RATIO"), gisFieldTypeFloat, 14, 6);
  layer.AddField(QStringLiteral("WIDE"), gisFieldTypeNumber, 18, 3);
  layer.AddField(QStringLiteral("FLAG"), gisFieldTypeBoolean, 1, 0);
  layer.AddField(QStringLiteral("DAY"), gisFieldTypeDate, 8, 0);
}

void writeLayer(const WrittenLayerCase &test, const QString &shp)
{
  TGIS_LayerVector carrier;
  addFields(carrier);
  carrier.Open();
  TGIS_Shape *shape = carrier.CreateShape(test.Kind, test.Dimension);

  TGIS_LayerSHP target;
  addFields(target);
  target.InitializeDirectWrite(shp, {-180, -90, 180, 90}, test.Kind, test.Dimension);
  for (std::int32_t index = 0; index < test.Count; ++index) {
    shape->Reset();
    buildShape(*shape, test.Kind, index);
    setFields(*shape, index);
    target.WriteShapeDirect(shape);
  }
  target.FinalizeDirectWrite();
}

// A table's header carries the day it was written (bytes 1 to 3), which the digest leaves out.
std::string digestOf(const QString &path, bool withoutDay = false)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return "missing";
  QByteArray bytes = file.readAll();
  if (withoutDay && bytes.size() > 4)
    bytes.replace(1, 3, QByteArray(3, '\0'));
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

const WrittenLayerCase writtenLayerCases[] = {
    {"polygons", gisShapeTypePolygon, gisDimensionXY, 3000,
     "4d553bc68bb2988227deefb046de7c8d9f4510a9687d39cfa5eb4d2fba750697",
     "83fa708735bb447c97e9888b49ce71a88a47bc8664bec7afaf4e9f295b426c97",
     "26d7b17279c5960a574cacc2ed10aabc082d7fff4417c86a81739d13c0ec7411"},
    {"polygonsz", gisShapeTypePolygon, gisDimensionXYZ, 700,
     "ee698f04cea6d89e03a72cac59ea0993b97cea9c1a722db2fdae1aabf7bb254f",
     "3cbbfa60de892abc71b0723bf12a72fc9fb68f2a3fd4a17e11e3379e907b9b70",
     "8eead6834b6e39aab1f73e4e6cfd56f784c7af4a6d057e7f9c0f51eb97876df0"},
    {"arcsm", gisShapeTypeArc, gisDimensionXYM, 900,
     "dcc152244ba182490f75c2a9679efb848f4a7f673a62506f7896037012c5569a",
     "3799e1597475dd2e540e211e23738e8fbd66f0ec9585907d99e5919c47c5eb15",
     "7b20c8a499142e66a6e470fd05ccd08f6a51adf6c30fa9a476ff7201247687a2"},
    {"points", gisShapeTypePoint, gisDimensionXY, 5000,
     "d041eb46eef1ea153f16104e15dc08c578454a70ea2a1a706ddbe1758daa950e",
     "81e92116e611ca091d44c230b7e50978761b35ca0c4fa7dd0b236eaeabcee90e",
     "23817c9ee1f46caf3ba3ca9362f249c5a81aa812904ad6a87db451ada33dcb37"},
    {"multipointszm", gisShapeTypeMultiPoint, gisDimensionXYZM, 800,
     "b10caac0fa61718a51442eb8baba7839108a90ea3f556a4c636cbfa4aefe45cc",
     "cf819eb7b2abd9027591105f3abf30f7ffc3f948cf51dd8ed730f70f1a3f46e1",
     "a63dcb8f1d66347032706bb37369dc733a919c07fcac85fdd3f3a968a4f03c1d"},
};

} // namespace

TEST(ShapefileWrittenBytes, DirectWriteGivesTheKnownBytesOfEveryKindAndFieldType)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const WrittenLayerCase &test : writtenLayerCases) {
    SCOPED_TRACE(test.Name);
    const QString base = dir.filePath(QLatin1String(test.Name));
    writeLayer(test, base + QStringLiteral(".shp"));
    EXPECT_EQ(digestOf(base + QStringLiteral(".shp")), test.ShpDigest);
    EXPECT_EQ(digestOf(base + QStringLiteral(".shx")), test.ShxDigest);
    EXPECT_EQ(digestOf(base + QStringLiteral(".dbf"), true), test.DbfDigest);
  }
}
