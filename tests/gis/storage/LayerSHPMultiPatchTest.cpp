/*
 * Builds a small multipatch shapefile on disk with the kernel's low-level writers and reads it
 * back through the shapefile layer to see that parts, part types and coordinates survive. One
 * helper writes the .shp and .shx side by side and then calls the other for the .dbf, so the three
 * agree on the number of records. The test passes the same shape twice and walks the layer's
 * cursor over both records, comparing each with the shape still in memory.
 */
#include "gis/storage/GisDbfStructure.h"
#include "gis/storage/GisFileSHP.h"
#include "gis/storage/GisLayerSHP.h"
#include "gis/vector/GisShapeMultiPatch.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A table of one number column "ID" holding the record numbers.
void writeIdTableForMultiPatchTest(const QString &path, std::int32_t records)
{
  T_FileHeader header;
  header.RecordsCount = records;
  // The main header, one field descriptor and the closing '\r' make 65 bytes; another column would
  // add 32 more, and the first record has to start exactly there.
  header.HeaderSize = 32 + 32 + 1;
  // One byte for the deletion mark and five for the number: record 1 is a blank followed by four
  // blanks and "1", six bytes in all.
  header.RecordSize = 1 + 5;
  QByteArray bytes(32, '\0');
  header.Encode(reinterpret_cast<std::uint8_t *>(bytes.data()));
  T_FieldDescriptor id;
  id.SetNameText(QStringLiteral("ID"));
  id.FieldType = 'N';
  id.Width = 5;
  QByteArray descriptor(32, '\0');
  id.Encode(reinterpret_cast<std::uint8_t *>(descriptor.data()));
  bytes += descriptor;
  bytes += '\r';
  for (std::int32_t record = 1; record <= records; ++record)
    bytes += ' ' + QByteArray::number(record).rightJustified(5, ' ');
  bytes += char(26);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// A multipatch shapefile (type 31) of the given patches, written by the kernel's own writers.
void writeMultiPatchShapefileForTest(const QString &base, const std::vector<const TGIS_ShapeMultiPatch *> &patches)
{
  TGIS_FileSHP shp(base + QStringLiteral(".shp"), gisStreamCreate);
  TGIS_FileSHX shx(base + QStringLiteral(".shx"), gisStreamCreate);
  shp.ShapeType = shx.ShapeType = 31;
  // The box is given by hand, not computed from the patches, so it has to be wide enough for the
  // points the caller passes; the test's reach 9 in X and Y and 22 in Z.
  shp.WriteExtent({0, 0, 0, 0, 10, 10, 30, 0});
  shx.WriteExtent(shp.ReadExtent());
  shp.WriteHeader();
  shx.WriteHeader();
  std::int32_t number = 0;
  for (const TGIS_ShapeMultiPatch *patch : patches) {
    TGIS_RecordSHP rec;
    rec.RecordNumber = ++number;
    rec.ContentLength = TGIS_FileSHP::ContentLengthOf(*patch);
    rec.ShapeType = gisShapeTypeMultiPatch;
    rec.Dimension = gisDimensionXYZM;
    // The index entry takes the position where the record is about to start, so it must be written
    // before the record itself moves that position on.
    shx.WriteRecord(shp.Position(), rec);
    shp.WriteRecord(rec);
    shp.WriteGeometry(*patch);
  }
  // A shapefile header holds the file's length, which is known only after the last record, so both
  // headers are written a second time.
  shp.WriteHeader();
  shx.WriteHeader();
  writeIdTableForMultiPatchTest(base + QStringLiteral(".dbf"), number);
}

TEST(LayerSHPMultiPatch, MultipatchRecordsReadAsMultipatchShapes)
{
  // Two parts of different type, size and heights (four points from Z 10, three from Z 20), so
  // that parts swapped or run together would show.
  TGIS_ShapeMultiPatch fan(gisDimensionXYZM);
  fan.AddPart();
  for (const TGIS_Point3D &point : {TGIS_Point3D{0, 0, 10, 0}, TGIS_Point3D{5, 0, 11, 0}, TGIS_Point3D{5, 5, 12, 0},
                                    TGIS_Point3D{0, 5, 13, 0}})
    fan.AddPoint3D(point);
  fan.SetPartType(0, gisPartTypeTriangleFan);
  fan.AddPart();
  for (const TGIS_Point3D &point : {TGIS_Point3D{6, 6, 20, 0}, TGIS_Point3D{9, 6, 21, 0}, TGIS_Point3D{9, 9, 22, 0}})
    fan.AddPoint3D(point);
  fan.SetPartType(1, gisPartTypeTriangle);

  QTemporaryDir dir;
  const QString base = dir.filePath(QStringLiteral("patches"));
  writeMultiPatchShapefileForTest(base, {&fan, &fan});

  TGIS_LayerSHP layer;
  layer.SetPath(base + QStringLiteral(".shp"));
  layer.Open();
  EXPECT_EQ(layer.SupportedShapes(), GisShapeSetOf(gisShapeTypeMultiPatch));
  EXPECT_EQ(layer.FileInfo(), QStringLiteral("ArcView Shape Files (SHP) 3D"));

  std::vector<std::int32_t> uids;
  layer.CursorFirst(0, false, GisWholeWorldExtent(), QString(), nullptr, QString(), true);
  for (; !layer.CursorEof(0); layer.CursorNext(0)) {
    TGIS_Shape *shape = layer.CursorShape(0);
    uids.push_back(shape->Uid());
    ASSERT_NE(dynamic_cast<TGIS_ShapeMultiPatch *>(shape), nullptr);
    EXPECT_TRUE(shape->IsMapped());
    EXPECT_EQ(shape->Dimension(), gisDimensionXYZM);
    ASSERT_EQ(shape->GetNumParts(), 2);
    EXPECT_EQ(shape->GetPartType(0), gisPartTypeTriangleFan);
    EXPECT_EQ(shape->GetPartType(1), gisPartTypeTriangle);
    // Every part and point as written.
    for (std::int32_t part = 0; part < 2; ++part) {
      ASSERT_EQ(shape->GetPartSize(part), fan.GetPartSize(part));
      for (std::int32_t pos = 0; pos < fan.GetPartSize(part); ++pos) {
        const TGIS_Point3D read = shape->GetPoint3D(part, pos);
        const TGIS_Point3D written = fan.GetPoint3D(part, pos);
        // M is left out of the comparison; it is 0 in the points written.
        EXPECT_EQ(std::vector<double>({read.X, read.Y, read.Z}), std::vector<double>({written.X, written.Y, written.Z}));
      }
    }
    EXPECT_EQ(shape->GetField(QStringLiteral("ID")).AsInteger(), shape->Uid());
  }
  EXPECT_EQ(uids, (std::vector<std::int32_t>{1, 2}));
}

} // namespace
