#include "gis/core/GisException.h"
#include "gis/core/GisMemoryStream.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"
#include "gis/storage/GisFileDBF.h"
#include "gis/storage/GisLayerSHP.h"
#include "gis/vector/GisDataSet.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "gis/viewer/GisViewerBmp.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Bitmap.h"
#include "tests/support/CapturedMessages.h"
#include "tests/support/HandMadeShapefile.h"
#include "tests/support/ReferenceTools.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Tables as dBASE, FoxPro, Visual FoxPro, Clipper and other DBF libraries write them, made byte by
// byte from the format's layout: records flagged deleted are no rows (as dBASE, GDAL and every DBF
// library read them), a Visual FoxPro table's container path and a dBASE 7 table's 48-byte
// descriptors give the table's own fields, character fields wider than 255 are read as wide as the
// record size confirms, a file that is no table is refused with its name, and a .cpg of 65001 names
// UTF-8. Reading changes nothing on disk.

namespace {

// One field of a hand-made table: the descriptor's width and decimals bytes, and the bytes its
// values take in a record (the width byte unless given).
struct OtherField
{
  QByteArray Name;
  char Type;
  int WidthByte;
  int DecimalsByte = 0;
  int Bytes = -1;

  int RecordBytes() const { return Bytes >= 0 ? Bytes : WidthByte; }
};

// A table file as another program writes it.
struct OtherTable
{
  std::uint8_t Version = 0x03;
  std::uint8_t LanguageDriver = 0x03;
  // dBASE 7: a 68-byte header (the language driver's name at 32) and 48-byte descriptors.
  bool Level7 = false;
  std::vector<OtherField> Fields;
  std::vector<std::vector<QByteArray>> Rows;
  // The rows (from 1) flagged deleted.
  std::vector<int> Deleted;
  // What follows the descriptors' terminator up to the records (Visual FoxPro's container path).
  QByteArray AfterTerminator;
  // The record size the header gives; 0: one plus the fields' bytes.
  int RecordSize = 0;

  int FieldBytes() const
  {
    int bytes = 0;
    for (const OtherField &field : Fields)
      bytes += field.RecordBytes();
    return bytes;
  }

  QByteArray Bytes() const
  {
    const int descriptorSize = Level7 ? 48 : 32;
    const int headerSize = (Level7 ? 68 : 32) + descriptorSize * int(Fields.size()) + 1 + int(AfterTerminator.size());
    QByteArray bytes = QByteArray(1, char(Version)) + QByteArray("\x7c\x05\x11", 3) + HandLittle32(int(Rows.size()));
    QByteArray sizes(4, '\0');
    qToLittleEndian(std::uint16_t(headerSize), sizes.data());
    qToLittleEndian(std::uint16_t(RecordSize > 0 ? RecordSize : 1 + FieldBytes()), sizes.data() + 2);
    bytes += sizes + QByteArray(17, '\0') + char(LanguageDriver) + QByteArray(2, '\0');
    if (Level7)
      bytes += QByteArray("DB437US0").leftJustified(32, '\0') + QByteArray(4, '\0');
    for (const OtherField &field : Fields) {
      if (Level7)
        bytes += field.Name.leftJustified(32, '\0', true) + field.Type + char(field.WidthByte) +
                 char(field.DecimalsByte) + QByteArray(13, '\0');
      else
        bytes += field.Name.leftJustified(11, '\0', true) + field.Type + QByteArray(4, '\0') + char(field.WidthByte) +
                 char(field.DecimalsByte) + QByteArray(14, '\0');
    }
    bytes += '\r' + AfterTerminator;
    for (std::size_t row = 0; row < Rows.size(); ++row) {
      bytes += std::find(Deleted.begin(), Deleted.end(), int(row) + 1) != Deleted.end() ? '*' : ' ';
      for (std::size_t column = 0; column < Fields.size(); ++column) {
        const OtherField &field = Fields[column];
        const QByteArray &text = Rows[row][column];
        bytes += field.Type == 'N' ? text.rightJustified(field.RecordBytes(), ' ', true)
                                   : text.leftJustified(field.RecordBytes(), ' ', true);
      }
    }
    return bytes + '\x1a';
  }
};

QString WriteOtherFile(const QString &APath, const QByteArray &ABytes)
{
  QFile file(APath);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(ABytes);
  return APath;
}

QByteArray ReadOtherFile(const QString &APath)
{
  QFile file(APath);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

// Every file of the folder with its bytes.
std::map<QString, QByteArray> FolderOfOtherFiles(const QTemporaryDir &ADir)
{
  std::map<QString, QByteArray> files;
  for (const QString &name : QDir(ADir.path()).entryList(QDir::Files))
    files[name] = ReadOtherFile(ADir.filePath(name));
  return files;
}

QStringList FieldNamesOf(const TGIS_LayerVector &ALayer)
{
  QStringList names;
  for (const auto &field : ALayer.Fields())
    if (!field->Deleted())
      names << field->Name();
  return names;
}

// What ogrinfo -al reads of a file: the field names in their order and the features' texts.
struct OgrReading
{
  QStringList FieldNames;
  int Features = 0;
  QString Text;
};

OgrReading ReadWithOgrInfo(const QString &APath)
{
  OgrReading reading;
  reading.Text = QString::fromUtf8(
      RunReferenceTool(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), APath}));
  static const QRegularExpression declaration(QStringLiteral("^(\\S+): (String|Real|Integer|Integer64|Date) \\("));
  for (const QString &line : reading.Text.split(QLatin1Char('\n'))) {
    if (line.startsWith(QLatin1String("OGRFeature(")))
      ++reading.Features;
    else if (const auto d = declaration.match(line); d.hasMatch() && reading.Features == 0)
      reading.FieldNames << d.captured(1);
  }
  return reading;
}

std::unique_ptr<TGIS_LayerSHP> OpenOtherShapefile(const QString &APath)
{
  auto layer = std::make_unique<TGIS_LayerSHP>();
  layer->SetPath(APath);
  layer->Open();
  return layer;
}

// The dBASE III fixture of a DBF library: 14 rows, 2 of them deleted, one the "Deleted Guy" of
// dbfread's people.dbf. Each row is a square of 8 by 8 at x = 10 x (row - 1).
constexpr int PeopleRows = 14;
const int PeopleDeleted[] = {3, 9};

QString PeopleName(int ARow)
{
  if (ARow == 3)
    return QStringLiteral("Deleted Guy");
  if (ARow == 9)
    return QStringLiteral("Gone Too");
  return QStringLiteral("Person %1").arg(ARow);
}

QString WritePeopleShapefile(const QTemporaryDir &ADir)
{
  HandShapefile shapefile;
  shapefile.Type = 5;
  shapefile.Box = {0, 0, 10.0 * (PeopleRows - 1) + 8, 8, 0, 0, 0, 0};
  shapefile.Fields = {{"ID", 'N', 5, 0}, {"NAME", 'C', 16, 0}};
  for (int row = 1; row <= PeopleRows; ++row) {
    const double x = 10.0 * (row - 1);
    shapefile.Records.push_back({5, HandPoints({{x, 0}, {x, 8}, {x + 8, 8}, {x + 8, 0}, {x, 0}})});
    shapefile.Values.push_back({QByteArray::number(row), PeopleName(row).toLatin1()});
  }
  const QString base = ADir.filePath(QStringLiteral("people"));
  shapefile.Write(base);
  // The deletion flags, as dBASE's DELETE leaves them.
  QByteArray table = ReadOtherFile(base + QStringLiteral(".dbf"));
  const int headerSize = 32 + 32 * 2 + 1;
  const int recordSize = 1 + 5 + 16;
  for (const int row : PeopleDeleted)
    table[headerSize + (row - 1) * recordSize] = '*';
  WriteOtherFile(base + QStringLiteral(".dbf"), table);
  return base + QStringLiteral(".shp");
}

std::vector<int> IdsOfLoop(TGIS_LayerVector &ALayer)
{
  std::vector<int> ids;
  for (TGIS_Shape *shape : ALayer.Loop())
    ids.push_back(shape->GetField(QStringLiteral("ID")).AsInteger());
  return ids;
}

std::vector<int> LivePeople()
{
  std::vector<int> ids;
  for (int row = 1; row <= PeopleRows; ++row)
    if (std::find(std::begin(PeopleDeleted), std::end(PeopleDeleted), row) == std::end(PeopleDeleted))
      ids.push_back(row);
  return ids;
}

} // namespace

// The flag of every record, read a block at a time; a pack (CopyRecords) leaves the deleted ones.
TEST(DbfOfOtherPrograms, RecordsFlaggedDeletedAreKnownAndLeftBehindByACopy)
{
  QTemporaryDir dir;
  OtherTable people;
  people.Fields = {{"NAME", 'C', 16}, {"BIRTHDATE", 'D', 8}};
  people.Rows = {{"Alice", "19870301"}, {"Bob", "19801112"}, {"Deleted Guy", "19791222"}};
  people.Deleted = {3};
  const QString path = WriteOtherFile(dir.filePath(QStringLiteral("people.dbf")), people.Bytes());
  TGIS_LayerVector layer;
  TGIS_FileDBF dbf(path, &layer, gisStreamRead);
  EXPECT_FALSE(dbf.IsRecordDeleted(1));
  EXPECT_FALSE(dbf.IsRecordDeleted(2));
  EXPECT_TRUE(dbf.IsRecordDeleted(3));
  EXPECT_FALSE(dbf.IsRecordDeleted(0));
  EXPECT_FALSE(dbf.IsRecordDeleted(4));
  // The values of a deleted record can still be read by its number.
  EXPECT_EQ(dbf.GetField(3, QStringLiteral("NAME"), 0).AsString(), QStringLiteral("Deleted Guy"));

  TGIS_LayerVector target;
  target.AddField(QStringLiteral("NAME"), gisFieldTypeString, 16, 0);
  TGIS_MemoryStream copy;
  dbf.CopyRecords(&copy, &target);
  QByteArray copied(int(copy.Size()), '\0');
  copy.Seek(0, soBeginning);
  copy.ReadBuffer(copied.data(), copied.size());
  EXPECT_EQ(copied, QByteArray(" Alice           ") + QByteArray(" Bob             "));

  // Many records, in several blocks, and a table cut short: its missing records are not deleted.
  OtherTable many;
  many.Fields = {{"N", 'N', 6}};
  for (int row = 1; row <= 10000; ++row)
    many.Rows.push_back({QByteArray::number(row)});
  many.Deleted = {1, 4096, 4097, 9999};
  QByteArray bytes = many.Bytes();
  bytes.chop(3 * 7 + 1);
  const QString cut = WriteOtherFile(dir.filePath(QStringLiteral("many.dbf")), bytes);
  TGIS_LayerVector manyLayer;
  TGIS_FileDBF manyTable(cut, &manyLayer, gisStreamRead);
  std::vector<int> deleted;
  for (int row = 10000; row >= 1; --row)
    if (manyTable.IsRecordDeleted(row))
      deleted.insert(deleted.begin(), row);
  EXPECT_EQ(deleted, (std::vector<int>{1, 4096, 4097}));
  EXPECT_EQ(ReadOtherFile(cut), bytes);
}

// dbfread's people.dbf and a dBASE III fixture with 2 of 14 rows deleted: the deleted rows are no
// shapes of the layer: a search, a data set, a look-up by uid and a search by boxes pass them over, as
// GDAL lists the features; the other shapes keep their record numbers as uids, and the files are
// only read.
TEST(DbfOfOtherPrograms, DeletedRowsAreNoShapesOfTheLayer)
{
  QTemporaryDir dir;
  const QString path = WritePeopleShapefile(dir);
  const auto before = FolderOfOtherFiles(dir);
  {
    auto layer = OpenOtherShapefile(path);
    EXPECT_EQ(IdsOfLoop(*layer), LivePeople());
    std::vector<int> uids;
    for (TGIS_Shape *shape : layer->Loop())
      uids.push_back(shape->Uid());
    EXPECT_EQ(uids, LivePeople());
    EXPECT_EQ(layer->GetShape(3), nullptr);
    EXPECT_EQ(layer->GetShape(9), nullptr);
    ASSERT_NE(layer->GetShape(4), nullptr);
    EXPECT_EQ(layer->GetShape(4)->GetField(QStringLiteral("NAME")).AsString(), QStringLiteral("Person 4"));
    // A search of a place: the deleted square there is not found.
    EXPECT_EQ(IdsOfLoop(*layer).size(), std::size_t(12));
    std::vector<int> there;
    for (TGIS_Shape *shape : layer->Loop(TGIS_Extent{19, 1, 31, 7}, QString()))
      there.push_back(shape->Uid());
    EXPECT_EQ(there, (std::vector<int>{4}));
    // The attribute grid's rows: by boxes, and by a query that reads the values.
    std::vector<std::int32_t> listed;
    ASSERT_TRUE(layer->ListUidsByBoxes(layer->Extent(), true, listed));
    EXPECT_EQ(std::vector<int>(listed.begin(), listed.end()), LivePeople());
    for (const QString &query : {QStringLiteral("1 = 1"), QStringLiteral("NAME <> 'nobody'")}) {
      TGIS_DataSet set;
      set.Open(layer.get(), layer->Extent(), query, nullptr, QString(), true, -1);
      EXPECT_EQ(set.RecordCount(), 12) << query.toStdString();
    }
    for (TGIS_Shape *shape : layer->Loop())
      EXPECT_NE(shape->GetField(QStringLiteral("NAME")).AsString(), QStringLiteral("Deleted Guy"));
  }
  const OgrReading gdal = ReadWithOgrInfo(path);
  EXPECT_EQ(gdal.Features, 12) << gdal.Text.toStdString();
  EXPECT_FALSE(gdal.Text.contains(QStringLiteral("Deleted Guy"))) << gdal.Text.toStdString();
  EXPECT_EQ(FolderOfOtherFiles(dir), before);
}

TEST(DbfOfOtherPrograms, DeletedRowsAreNotDrawn)
{
  QTemporaryDir dir;
  const QString path = WritePeopleShapefile(dir);
  TGIS_ViewerBmp viewer(560, 80);
  auto made = std::make_unique<TGIS_LayerSHP>();
  made->SetPath(path);
  made->SetName(QStringLiteral("people"));
  made->Params()->Area()->SetColor(TColor(0x0000FF));
  made->Params()->Area()->SetOutlineColor(TColor(0x0000FF));
  viewer.Add(std::move(made));
  viewer.RecalcExtent();
  viewer.SetRestrictedDrag(false);
  viewer.FullExtent();
  viewer.Draw();
  for (int row = 1; row <= PeopleRows; ++row) {
    const TPoint pt = viewer.MapToScreen(TGIS_Point{10.0 * (row - 1) + 4, 4});
    const QRgb pixel = viewer.Bitmap()->Image().pixel(pt.X, pt.Y) & 0xFFFFFF;
    const bool drawn = pixel == 0xFF0000u || pixel == 0x0000FFu;
    const bool deleted = std::find(std::begin(PeopleDeleted), std::end(PeopleDeleted), row) != std::end(PeopleDeleted);
    EXPECT_EQ(drawn, !deleted) << "row " << row << " at " << pt.X << "," << pt.Y << " is " << std::hex << pixel;
  }
}

// An export writes the live rows only, as GDAL reads them back; a save in place drops the deleted
// rows as dBASE's pack does (the live ones renumbered from 1).
TEST(DbfOfOtherPrograms, ExportsAndSavesLeaveDeletedRowsBehind)
{
  QTemporaryDir dir;
  const QString path = WritePeopleShapefile(dir);
  {
    auto source = OpenOtherShapefile(path);
    const QString exportedPath = dir.filePath(QStringLiteral("exported.shp"));
    TGIS_LayerSHP exported;
    exported.SetPath(exportedPath);
    exported.ImportLayer(source.get(), GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false);
    auto reopened = OpenOtherShapefile(exportedPath);
    EXPECT_EQ(IdsOfLoop(*reopened), LivePeople());
    const OgrReading gdal = ReadWithOgrInfo(exportedPath);
    EXPECT_EQ(gdal.Features, 12) << gdal.Text.toStdString();
    EXPECT_FALSE(gdal.Text.contains(QStringLiteral("Deleted Guy"))) << gdal.Text.toStdString();
  }

  {
    auto layer = OpenOtherShapefile(path);
    layer->GetShape(1)->MakeEditable()->SetField(QStringLiteral("NAME"), Variant(QStringLiteral("Alice")));
    layer->SaveData();
  }
  auto saved = OpenOtherShapefile(path);
  EXPECT_EQ(IdsOfLoop(*saved), LivePeople());
  std::vector<int> uids;
  for (TGIS_Shape *shape : saved->Loop())
    uids.push_back(shape->Uid());
  EXPECT_EQ(uids.size(), std::size_t(12));
  EXPECT_EQ(uids.back(), 12);
  EXPECT_EQ(saved->DataFile()->RecordsCount(), 12);
  for (int row = 1; row <= 12; ++row)
    EXPECT_FALSE(saved->DataFile()->IsRecordDeleted(row)) << row;
  EXPECT_EQ(saved->GetShape(1)->GetField(QStringLiteral("NAME")).AsString(), QStringLiteral("Alice"));
  EXPECT_EQ(ReadWithOgrInfo(path).Features, 12);
}

// A Visual FoxPro table keeps the path of its database container (263 bytes) after the
// descriptors' terminator: it is no field. The fields are those GDAL reads.
TEST(DbfOfOtherPrograms, AVisualFoxProContainerPathIsNoField)
{
  QTemporaryDir dir;
  OtherTable table;
  table.Version = 0x30;
  table.Fields = {{"NAME", 'C', 10}, {"COUNT", 'N', 5}, {"SINCE", 'D', 8}};
  table.Rows = {{"first", "12", "20240517"}, {"second", "-3", "19991231"}};
  table.AfterTerminator = QByteArray("C:\\DATA\\MYDB.DBC").leftJustified(263, '\0');
  const QString path = WriteOtherFile(dir.filePath(QStringLiteral("foxpro.dbf")), table.Bytes());
  TGIS_LayerVector layer;
  TGIS_FileDBF dbf(path, &layer, gisStreamRead);
  EXPECT_EQ(FieldNamesOf(layer), (QStringList{"NAME", "COUNT", "SINCE"}));
  EXPECT_EQ(dbf.GetField(2, QStringLiteral("NAME"), 0).AsString(), QStringLiteral("second"));
  EXPECT_EQ(dbf.GetField(2, QStringLiteral("COUNT"), 0), Variant(std::int32_t(-3)));
  EXPECT_TRUE(dbf.DamageNote().isEmpty()) << dbf.DamageNote().toStdString();
  const OgrReading gdal = ReadWithOgrInfo(path);
  EXPECT_EQ(FieldNamesOf(layer), gdal.FieldNames) << gdal.Text.toStdString();
  EXPECT_EQ(gdal.Features, 2);
}

// dBASE 7 (0x04 without memo, 0x8C with) describes its fields in 48 bytes after a 68-byte header
// that names its language driver ("DB437US0"): the fields are read with their long names, and the
// name of the driver is no field.
TEST(DbfOfOtherPrograms, DBase7TablesAreReadByTheirFortyEightByteDescriptors)
{
  QTemporaryDir dir;
  for (const std::uint8_t version : {std::uint8_t(0x04), std::uint8_t(0x8C)}) {
    SCOPED_TRACE(int(version));
    OtherTable table;
    table.Version = version;
    table.Level7 = true;
    table.LanguageDriver = 0;
    table.Fields = {{"NAME", 'C', 12}, {"AMOUNT_IN_A_LONGER_NAME", 'N', 8, 2}, {"SINCE", 'D', 8}, {"COUNTER", 'I', 4}};
    table.Rows = {{"alpha", "12.50", "20240517", QByteArray("\x80\x00\x00\x07", 4)},
                  {"beta", "-3.25", "19991231", QByteArray("\x80\x00\x00\x08", 4)}};
    const QString path = WriteOtherFile(dir.filePath(QStringLiteral("level7.dbf")), table.Bytes());
    CapturedMessages log("carteva.gis");
    TGIS_LayerVector layer;
    TGIS_FileDBF dbf(path, &layer, gisStreamRead);
    // The binary integer is left out with its warning, as in tables of other levels.
    EXPECT_EQ(FieldNamesOf(layer), (QStringList{"NAME", "AMOUNT_IN_A_LONGER_NAME", "SINCE"}));
    EXPECT_EQ(log.Messages().size(), 1) << log.Messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dbf.GetField(1, QStringLiteral("NAME"), 0).AsString(), QStringLiteral("alpha"));
    EXPECT_EQ(dbf.GetField(2, QStringLiteral("AMOUNT_IN_A_LONGER_NAME"), 0).AsDouble(), -3.25);
    EXPECT_EQ(dbf.GetField(2, QStringLiteral("SINCE"), 0), Variant::FromDate(EncodeDate(1999, 12, 31)));
    EXPECT_TRUE(dbf.DamageNote().isEmpty());
  }
}

// A file whose first byte is no level of the format (an HTML page saved as .dbf begins with a line
// break) is refused with its name, instead of opening with hundreds of invented fields; a shapefile
// over it does not open, naming the table.
TEST(DbfOfOtherPrograms, AFileThatIsNoTableIsRefusedWithItsName)
{
  QTemporaryDir dir;
  QByteArray page = "\n<!DOCTYPE html>\n<html><head><title>Not found</title></head><body>";
  page += QByteArray("<p>The file you asked for is not here.</p>\n").repeated(200) + "</body></html>\n";
  const QString path = WriteOtherFile(dir.filePath(QStringLiteral("page.dbf")), page);
  TGIS_LayerVector layer;
  try {
    TGIS_FileDBF dbf(path, &layer, gisStreamRead);
    ADD_FAILURE() << "opened with " << layer.Fields().size() << " fields";
  } catch (const EGIS_Exception &e) {
    EXPECT_TRUE(e.Message().startsWith(QLatin1String("0034 "))) << e.Message().toStdString();
    EXPECT_TRUE(e.Message().contains(path)) << e.Message().toStdString();
    EXPECT_TRUE(e.Message().contains(QLatin1String("0x0A"))) << e.Message().toStdString();
  }
  EXPECT_TRUE(layer.Fields().empty());

  HandShapefile shapefile;
  shapefile.Box = {1, 2, 1, 2, 0, 0, 0, 0};
  shapefile.Records = {{1, HandPoint(1, 2)}};
  shapefile.Write(dir.filePath(QStringLiteral("page")));
  WriteOtherFile(dir.filePath(QStringLiteral("page.dbf")), page);
  const auto before = FolderOfOtherFiles(dir);
  TGIS_LayerSHP shp;
  shp.SetPath(dir.filePath(QStringLiteral("page.shp")));
  try {
    shp.Open();
    ADD_FAILURE() << "opened";
  } catch (const EGIS_Exception &e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("page.dbf"))) << e.Message().toStdString();
  }
  EXPECT_EQ(FolderOfOtherFiles(dir), before);

  // Every level of the format still opens.
  for (const int version : {0x02, 0x03, 0x30, 0x31, 0x32, 0x43, 0x63, 0x7B, 0x83, 0x8B, 0xCB, 0xE5, 0xF5, 0xFB}) {
    OtherTable table;
    table.Version = std::uint8_t(version);
    table.Fields = {{"NAME", 'C', 5}};
    table.Rows = {{"abc"}};
    const QString level = WriteOtherFile(dir.filePath(QStringLiteral("level.dbf")), table.Bytes());
    TGIS_LayerVector read;
    TGIS_FileDBF dbf(level, &read, gisStreamRead);
    EXPECT_EQ(dbf.GetField(1, QStringLiteral("NAME"), 0).AsString(), QStringLiteral("abc")) << version;
  }
}

// Clipper and FoxPro keep the high byte of a character field's width in its decimals byte (16 + 4 x
// 256 = 1040; FolderRoot.dbf of a DBF library, record size 3558): where the record size agrees
// with that reading, every field after the wide one is read in its place; where it agrees with the
// plain reading, the plain one stays; where it agrees with neither, the damage is noted once, naming
// the file, and what lies inside the records is read.
TEST(DbfOfOtherPrograms, CharacterFieldsWiderThan255AreReadAsTheRecordSizeConfirms)
{
  QTemporaryDir dir;
  const QByteArray path1040 = "C:\\Folders\\" + QByteArray("deep\\").repeated(150) + "root";
  const auto folderRoot = [&](int ARecordSize) {
    OtherTable table;
    table.Fields = {{"ROOT_ID", 'N', 4}, {"PATH", 'C', 16, 4, 1040}, {"DISC_ID", 'C', 10}, {"VOL_NAME", 'C', 12}};
    for (int row = 1; row <= 9; ++row)
      table.Rows.push_back({QByteArray::number(row), path1040, "DISC" + QByteArray::number(row),
                            "Volume " + QByteArray::number(row)});
    table.RecordSize = ARecordSize;
    return table.Bytes();
  };

  {
    const QString path = WriteOtherFile(dir.filePath(QStringLiteral("FolderRoot.dbf")), folderRoot(1 + 4 + 1040 + 22));
    CapturedMessages log("carteva.gis");
    TGIS_LayerVector layer;
    TGIS_FileDBF dbf(path, &layer, gisStreamRead);
    EXPECT_EQ(FieldNamesOf(layer), (QStringList{"ROOT_ID", "PATH", "DISC_ID", "VOL_NAME"}));
    EXPECT_EQ(layer.FieldInfo(1)->Width(), 1040);
    EXPECT_EQ(layer.FieldInfo(1)->Decimal(), 0);
    for (int row = 1; row <= 9; ++row) {
      EXPECT_EQ(dbf.GetField(row, QStringLiteral("PATH"), 0).AsString(), QString::fromLatin1(path1040));
      EXPECT_EQ(dbf.GetField(row, QStringLiteral("DISC_ID"), 0).AsString(), QStringLiteral("DISC%1").arg(row));
      EXPECT_EQ(dbf.GetField(row, QStringLiteral("VOL_NAME"), 0).AsString(), QStringLiteral("Volume %1").arg(row));
    }
    EXPECT_TRUE(dbf.DamageNote().isEmpty());
    EXPECT_TRUE(log.Messages().isEmpty()) << log.Messages().join(QLatin1Char('|')).toStdString();
  }

  // A text field whose decimals byte some writer left set, the record size agreeing with the plain
  // widths: read as 16 wide.
  {
    OtherTable table;
    table.Fields = {{"CODE", 'C', 16, 4}, {"NEXT", 'C', 4}};
    table.Rows = {{"sixteen letters!", "next"}};
    const QString path = WriteOtherFile(dir.filePath(QStringLiteral("plain.dbf")), table.Bytes());
    TGIS_LayerVector layer;
    TGIS_FileDBF dbf(path, &layer, gisStreamRead);
    EXPECT_EQ(layer.FieldInfo(0)->Width(), 16);
    EXPECT_EQ(dbf.GetField(1, QStringLiteral("NEXT"), 0).AsString(), QStringLiteral("next"));
    EXPECT_TRUE(dbf.DamageNote().isEmpty());
  }

  // A record size agreeing with neither reading: one note naming the file, in the table and in the
  // layer over it, the fields inside the records read, the others no value.
  HandShapefile shapefile;
  shapefile.Box = {0, 0, 8, 0, 0, 0, 0, 0};
  for (int row = 1; row <= 9; ++row)
    shapefile.Records.push_back({1, HandPoint(row - 1, 0)});
  shapefile.Write(dir.filePath(QStringLiteral("Damaged")));
  const QString damaged = WriteOtherFile(dir.filePath(QStringLiteral("Damaged.dbf")), folderRoot(40));
  const auto before = FolderOfOtherFiles(dir);
  CapturedMessages log("carteva.gis");
  {
    auto layer = OpenOtherShapefile(dir.filePath(QStringLiteral("Damaged.shp")));
    ASSERT_NE(layer->DataFile(), nullptr);
    const QString note = layer->DataFile()->DamageNote();
    EXPECT_TRUE(note.contains(QStringLiteral("\"Damaged.dbf\""))) << note.toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral("40"))) << note.toStdString();
    EXPECT_TRUE(layer->DamageNote().contains(note)) << layer->DamageNote().toStdString();
    // The records are read where the header's record size puts them: their values are what lies
    // there, and reading them raises nothing; the last field lies outside the records.
    int shapes = 0;
    for (TGIS_Shape *shape : layer->Loop()) {
      ++shapes;
      for (const QString &field : {QStringLiteral("ROOT_ID"), QStringLiteral("PATH"), QStringLiteral("DISC_ID")})
        EXPECT_NO_THROW(shape->GetField(field)) << field.toStdString();
      EXPECT_TRUE(shape->GetFieldEx(QStringLiteral("VOL_NAME")).IsEmpty());
    }
    EXPECT_EQ(shapes, 9);
    EXPECT_EQ(layer->GetShape(1)->GetField(QStringLiteral("ROOT_ID")).AsInteger(), 1);
  }
  EXPECT_EQ(log.Messages().filter(QStringLiteral("Damaged.dbf")).size(), 1)
      << log.Messages().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(FolderOfOtherFiles(dir), before);
}

// A table with such a field is saved as it was read: the wide field keeps its width (the high byte
// in the decimals byte again) and its text, and the fields after it their values.
TEST(DbfOfOtherPrograms, ASaveKeepsACharacterFieldWiderThan255)
{
  QTemporaryDir dir;
  const QByteArray longPath = "C:\\Folders\\" + QByteArray("deep\\").repeated(150) + "root";
  OtherTable table;
  table.Fields = {{"ROOT_ID", 'N', 4}, {"PATH", 'C', 16, 4, 1040}, {"VOL_NAME", 'C', 12}};
  HandShapefile shapefile;
  shapefile.Box = {0, 0, 2, 0, 0, 0, 0, 0};
  for (int row = 1; row <= 3; ++row) {
    table.Rows.push_back({QByteArray::number(row), longPath, "Volume " + QByteArray::number(row)});
    shapefile.Records.push_back({1, HandPoint(row - 1, 0)});
  }
  shapefile.Write(dir.filePath(QStringLiteral("roots")));
  WriteOtherFile(dir.filePath(QStringLiteral("roots.dbf")), table.Bytes());
  const QString path = dir.filePath(QStringLiteral("roots.shp"));
  {
    auto layer = OpenOtherShapefile(path);
    layer->GetShape(2)->MakeEditable()->SetField(QStringLiteral("VOL_NAME"), Variant(QStringLiteral("Renamed")));
    layer->SaveData();
  }
  auto saved = OpenOtherShapefile(path);
  ASSERT_NE(saved->FindField(QStringLiteral("PATH")), -1);
  EXPECT_EQ(saved->FieldInfo(saved->FindField(QStringLiteral("PATH")))->Width(), 1040);
  EXPECT_TRUE(saved->DamageNote().isEmpty()) << saved->DamageNote().toStdString();
  for (int row = 1; row <= 3; ++row) {
    TGIS_Shape *shape = saved->GetShape(row);
    ASSERT_NE(shape, nullptr) << row;
    EXPECT_EQ(shape->GetField(QStringLiteral("PATH")).AsString(), QString::fromLatin1(longPath)) << row;
    EXPECT_EQ(shape->GetField(QStringLiteral("VOL_NAME")).AsString(),
              row == 2 ? QStringLiteral("Renamed") : QStringLiteral("Volume %1").arg(row))
        << row;
  }
}

// A .cpg holding 65001 or CP65001 (as other writers give UTF-8) reads the table as UTF-8, whatever its
// language-driver byte says, as GDAL reads it.
TEST(DbfOfOtherPrograms, ACpgOf65001ReadsTheTableAsUtf8)
{
  QTemporaryDir dir;
  for (const char *cpg : {"65001", "CP65001", "65001\r\n"}) {
    SCOPED_TRACE(cpg);
    HandShapefile shapefile;
    shapefile.Box = {1, 2, 1, 2, 0, 0, 0, 0};
    shapefile.Records = {{1, HandPoint(1, 2)}};
    shapefile.Fields = {{"NAME", 'C', 20, 0}};
    shapefile.Values = {{QStringLiteral("Гренада").toUtf8()}};
    const QString base = dir.filePath(QStringLiteral("grenada"));
    shapefile.Write(base);
    WriteOtherFile(base + QStringLiteral(".cpg"), cpg);
    auto layer = OpenOtherShapefile(base + QStringLiteral(".shp"));
    EXPECT_EQ(layer->CodePage(), 65001);
    EXPECT_EQ(layer->GetShape(1)->GetField(QStringLiteral("NAME")).AsString(), QStringLiteral("Гренада"));
  }
}

// An ESRI .prj of EPSG 31287 that names the Lambert cone's standard parallels 46, 49 (the EPSG
// dataset: 49, 46) gives the layer that system, with its code.
TEST(DbfOfOtherPrograms, ALambertPrjWithItsParallelsSwappedIsIdentified)
{
  QTemporaryDir dir;
  HandShapefile shapefile;
  shapefile.Box = {400000, 400000, 400000, 400000, 0, 0, 0, 0};
  shapefile.Records = {{1, HandPoint(400000, 400000)}};
  const QString base = dir.filePath(QStringLiteral("austria"));
  shapefile.Write(base);
  WriteOtherFile(base + QStringLiteral(".prj"),
                 R"(PROJCS["MGI_Austria_Lambert",GEOGCS["GCS_MGI",DATUM["D_MGI",SPHEROID["Bessel_1841",)"
                 R"(6377397.155,299.1528128]],PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]],)"
                 R"(PROJECTION["Lambert_Conformal_Conic"],PARAMETER["False_Easting",400000.0],)"
                 R"(PARAMETER["False_Northing",400000.0],PARAMETER["Central_Meridian",13.33333333333333],)"
                 R"(PARAMETER["Standard_Parallel_1",46.0],PARAMETER["Standard_Parallel_2",49.0],)"
                 R"(PARAMETER["Latitude_Of_Origin",47.5],UNIT["Meter",1.0]])");
  auto layer = OpenOtherShapefile(base + QStringLiteral(".shp"));
  ASSERT_NE(layer->CS(), nullptr);
  EXPECT_EQ(layer->CS()->EPSG(), 31287);
}
