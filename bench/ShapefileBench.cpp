// Reading a shapefile against GDAL's reading of the same files (in the page cache after the first
// pass).
//
// Records: every record of the main file is found through the index and its body read, as a layer
// scan does before it points a shape into the body; the reference walks the layer's features and
// takes the first point of each geometry. Numbers: one numeric column of every record of the
// table is decoded; the reference asks each feature for the field as a double.

#include "bench/AgainstReference.h"
#include "gis/core/GisRawBytes.h"
#include "gis/storage/GisDbfStructure.h"
#include "gis/storage/GisDbfValues.h"
#include "gis/storage/GisFileSHP.h"
#include "platform/rtl/Variant.h"

#include <QTemporaryDir>

#include <ogr_api.h>

#include <random>

namespace {

constexpr std::int32_t RecordCount = 20000;
constexpr std::int32_t PointsPerRecord = 24;

// A polyline shapefile of RecordCount records with a table of one text and two number columns.
const QString &SampleShapefile()
{
  static QTemporaryDir dir;
  static const QString path = [] {
    const QString base = dir.filePath(QStringLiteral("roads"));
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-1000, 1000);
    TGIS_FileSHP shp(base + QStringLiteral(".shp"), gisStreamCreate);
    TGIS_FileSHX shx(base + QStringLiteral(".shx"), gisStreamCreate);
    shp.ShapeType = shx.ShapeType = 3;
    shp.WriteExtent({-1000, -1000, 0, 0, 1000, 1000, 0, 0});
    shx.WriteExtent(shp.ReadExtent());
    shp.WriteHeader();
    shx.WriteHeader();
    QByteArray body(40 + 4 + 16 * PointsPerRecord, '\0');
    for (std::int32_t uid = 1; uid <= RecordCount; ++uid) {
      GisSetRawDouble(body.data(), -1000);
      GisSetRawDouble(body.data() + 8, -1000);
      GisSetRawDouble(body.data() + 16, 1000);
      GisSetRawDouble(body.data() + 24, 1000);
      GisSetRawInt32(body.data() + 32, 1);
      GisSetRawInt32(body.data() + 36, PointsPerRecord);
      for (std::int32_t i = 0; i < 2 * PointsPerRecord; ++i)
        GisSetRawDouble(body.data() + 44 + 8 * i, coordinate(random));
      TGIS_RecordSHP rec;
      rec.RecordNumber = uid;
      rec.ContentLength = std::int32_t((4 + body.size()) / 2);
      rec.ShapeType = gisShapeTypeArc;
      rec.Dimension = gisDimensionXY;
      shx.WriteRecord(shp.Position(), rec);
      shp.WriteRecord(rec);
      shp.WriteBuffer(body.constData(), body.size());
    }
    shp.WriteHeader();
    shx.WriteHeader();

    // The table, written through the kernel's own record texts.
    const TGIS_DbfFieldFormat formats[] = {
        {gisFieldTypeString, 20, 0, 0}, {gisFieldTypeNumber, 10, 0, 0}, {gisFieldTypeNumber, 12, 3, 0}};
    const char *names[] = {"NAME", "LANES", "LENGTH"};
    T_FileHeader header;
    header.RecordsCount = RecordCount;
    header.HeaderSize = 32 + 3 * 32 + 1;
    header.RecordSize = 1 + 20 + 10 + 12;
    QByteArray table(32, '\0');
    header.Encode(reinterpret_cast<std::uint8_t *>(table.data()));
    for (int i = 0; i < 3; ++i) {
      T_FieldDescriptor descriptor;
      descriptor.SetNameText(QString::fromLatin1(names[i]));
      descriptor.FieldType = i == 0 ? 'C' : 'N';
      descriptor.Width = std::uint8_t(formats[i].Width);
      descriptor.Decimal = std::uint8_t(formats[i].Decimal);
      QByteArray bytes(32, '\0');
      descriptor.Encode(reinterpret_cast<std::uint8_t *>(bytes.data()));
      table += bytes;
    }
    table += '\r';
    for (std::int32_t uid = 1; uid <= RecordCount; ++uid) {
      table += ' ';
      table += GisDbfValueBytes(Variant(QStringLiteral("Road %1").arg(uid)), formats[0], 1252, {});
      table += GisDbfValueBytes(Variant(std::int32_t(uid % 7)), formats[1], 1252, {});
      table += GisDbfValueBytes(Variant(coordinate(random) * 10), formats[2], 1252, {});
    }
    table += char(26);
    TGIS_BufferedFileStream dbf(base + QStringLiteral(".dbf"), gisStreamCreate);
    dbf.WriteBuffer(table.constData(), table.size());
    return base;
  }();
  return path;
}

// The reference: the layer of the shapefile, opened once per pass as ours opens its files.
template <typename PerFeature>
double WithOgrFeatures(PerFeature perFeature)
{
  const QByteArray path = (SampleShapefile() + QStringLiteral(".shp")).toLocal8Bit();
  OGRDataSourceH source = OGROpen(path.constData(), 0, nullptr);
  OGRLayerH layer = OGR_DS_GetLayer(source, 0);
  double sum = 0;
  OGR_L_ResetReading(layer);
  while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
    sum += perFeature(feature);
    OGR_F_Destroy(feature);
  }
  OGR_DS_Destroy(source);
  return sum;
}

void Shapefile_ReadRecords(benchmark::State &state)
{
  OGRRegisterAll();
  const QString base = SampleShapefile();
  AgainstReference(
      state, RecordCount,
      [&] {
        TGIS_FileSHP shp(base + QStringLiteral(".shp"), gisStreamRead);
        TGIS_FileSHX shx(base + QStringLiteral(".shx"), gisStreamRead);
        shp.CursorOpen(1);
        shx.CursorOpen(1);
        double sum = 0;
        for (std::int32_t uid = 1; uid <= shx.RecordsCount(); ++uid) {
          shp.PositionAt(shx.ReadRecord(uid, 1));
          shp.ReadRecord(1);
          const auto body = shp.ReadOffset(1);
          sum += GisRawDouble(body.data() + 44);
        }
        return sum;
      },
      [&] {
        return WithOgrFeatures([](OGRFeatureH feature) { return OGR_G_GetX(OGR_F_GetGeometryRef(feature), 0); });
      });
}
BENCHMARK(Shapefile_ReadRecords)->UseManualTime()->Unit(benchmark::kMillisecond);

void Shapefile_ReadNumbers(benchmark::State &state)
{
  OGRRegisterAll();
  const QString base = SampleShapefile();
  AgainstReference(
      state, RecordCount,
      [&] {
        TGIS_BufferedFileStream dbf(base + QStringLiteral(".dbf"), gisStreamRead);
        std::uint8_t head[T_FileHeader::Size];
        dbf.ReadBuffer(head, sizeof head);
        const T_FileHeader header = T_FileHeader::Decode(head);
        const TGIS_DbfFieldFormat length{gisFieldTypeNumber, 12, 3, 0};
        QByteArray record(header.RecordSize, '\0');
        double sum = 0;
        dbf.Seek(header.HeaderSize, soBeginning);
        for (std::int32_t uid = 1; uid <= header.RecordsCount; ++uid) {
          dbf.ReadBuffer(record.data(), record.size());
          sum += GisDbfValueFromBytes(record.constData() + 1 + 20 + 10, length, 1252).AsDouble();
        }
        return sum;
      },
      [&] {
        return WithOgrFeatures([](OGRFeatureH feature) { return OGR_F_GetFieldAsDouble(feature, 2); });
      });
}
BENCHMARK(Shapefile_ReadNumbers)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
