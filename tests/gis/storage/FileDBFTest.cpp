/*
 * Tests the table file as a whole: opening one fills a layer's fields from its descriptors, values
 * are then read by record number and field, and new tables are written from a layer's structure
 * and a shape's values. Input comes from fixtures compared with ogrinfo listings, or from tables
 * assembled byte by byte in a temporary folder. Writing follows one order: header, structure,
 * records, then the header again with the final record count. Written files are checked after the
 * table object has gone out of scope.
 */
#include "gis/core/GisCodePages.h"
#include "gis/core/GisException.h"
#include "gis/storage/GisDbfStructure.h"
#include "gis/storage/GisFileDBF.h"
#include "gis/core/GisMemoryStream.h"
#include "gis/vector/GisLayerVector.h"
#include "platform/rtl/DateTime.h"
#include "tests/support/CapturedMessages.h"
#include "tests/support/OgrInfoFixture.h"
#include "tests/support/ShapeTestKinds.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

const QString dbfFixtureDir = QStringLiteral(CARTEVA_TEST_FIXTURES "/shape/files/");

// A point whose attribute values come from a table, as the writer asks them of a shape.
class ValuedPointForDbfTest : public TestPoint
{
public:
  std::map<QString, Variant> values;
  Variant GetFieldEx(const QString &field) override
  {
    // A name that is not in the map gives an unassigned value, not Null, and the writer treats the
    // two differently. The lookup is case-sensitive, so keys must be spelled as the layer's field
    // names.
    const auto found = values.find(field);
    return found == values.end() ? Variant() : found->second;
  }
};

// The letter is free, so a test can describe column types that the reader does not support.
struct DescriptorForDbfTest
{
  QString name;
  char letter;
  std::uint8_t width;
  std::uint8_t decimal = 0;
};

// A table file made byte by byte: descriptors, then records of the given texts.
QByteArray tableBytesForDbfTest(const std::vector<DescriptorForDbfTest> &descriptors,
                                const std::vector<QByteArray> &records, std::uint8_t languageDriver = 3)
{
  T_FileHeader header;
  header.RecordsCount = std::int32_t(records.size());
  // The header size covers the 32-byte header, 32 bytes for each descriptor and the closing byte
  // 13: two fields give 97.
  header.HeaderSize = std::uint16_t(32 + 32 * descriptors.size() + 1);
  // The sum starts at 1 for the deletion mark that precedes each record.
  std::int32_t recordSize = 1;
  for (const DescriptorForDbfTest &d : descriptors)
    recordSize += d.width;
  // The total is cut to 16 bits here, so the widths of a test table must stay below 65536
  // together.
  header.RecordSize = std::uint16_t(recordSize);
  header.CodePage = languageDriver;
  QByteArray bytes(32, '\0');
  header.Encode(reinterpret_cast<std::uint8_t *>(bytes.data()));
  for (const DescriptorForDbfTest &d : descriptors) {
    T_FieldDescriptor descriptor;
    descriptor.SetNameText(d.name);
    descriptor.FieldType = d.letter;
    descriptor.Width = d.width;
    descriptor.Decimal = d.decimal;
    QByteArray field(32, '\0');
    descriptor.Encode(reinterpret_cast<std::uint8_t *>(field.data()));
    bytes += field;
  }
  bytes += char(13);
  // The blank marks a record as not deleted. Nothing is padded or checked, so each text must be
  // exactly as long as the widths together; no end marker is added.
  for (const QByteArray &record : records)
    bytes += ' ' + record;
  return bytes;
}

QString writeTableForDbfTest(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
  const QString path = dir.filePath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  // The file is closed, and with it flushed, when the local object is destroyed on return, so a
  // table can open the path at once.
  return path;
}

QByteArray readTableForDbfTest(const QString &path)
{
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

QStringList fieldNamesForDbfTest(const TGIS_LayerVector &layer)
{
  QStringList names;
  for (const auto &field : layer.Fields())
    names << field->Name();
  return names;
}

// Expects the call to throw an EGIS_Exception whose message begins with the given number and whose
// reference is the given path. An exception of another type is not caught here and fails the
// calling test.
template <typename Call>
void expectTableErrorForDbfTest(const char *number, const QString &reference, Call call)
{
  try {
    call();
    ADD_FAILURE() << "no error, expected " << number;
  } catch (const EGIS_Exception &e) {
    EXPECT_TRUE(e.Message().startsWith(QLatin1String(number))) << e.Message().toStdString();
    EXPECT_EQ(e.RefString, reference);
  }
}

} // namespace

TEST(DbfFile, ValuesOfGdalWrittenTablesAreWhatOgrInfoShows)
{
  TGIS_LayerVector layer;
  // The table is declared after the layer it points to, so it is destroyed first. Opening it is
  // what creates the layer's fields.
  TGIS_FileDBF dbf(dbfFixtureDir + QStringLiteral("attributes.dbf"), &layer, gisStreamRead);
  EXPECT_EQ(fieldNamesForDbfTest(layer),
            QStringList({"NAME", "COUNT", "PRICE", "RATIO", "ACTIVE", "SINCE"}));
  const TGIS_FieldType types[] = {gisFieldTypeString, gisFieldTypeNumber, gisFieldTypeNumber,
                                  gisFieldTypeFloat,  gisFieldTypeBoolean, gisFieldTypeDate};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(layer.Fields()[i]->FieldType(), types[i]) << i;
    EXPECT_TRUE(layer.Fields()[i]->Saved()) << i;
  }
  EXPECT_EQ(layer.Fields()[2]->Width(), 8);
  EXPECT_EQ(layer.Fields()[2]->Decimal(), 2);

  const auto features = ReadOgrInfoLayer(dbfFixtureDir + QStringLiteral("attributes.ogrinfo.txt")).features;
  // The counts must match before the loop, because the features are indexed by record number:
  // records count from 1, features from 0.
  ASSERT_EQ(std::int32_t(features.size()), dbf.RecordsCount());
  for (std::int32_t uid = 1; uid <= dbf.RecordsCount(); ++uid) {
    for (const auto &[field, typed] : features[std::size_t(uid - 1)].values) {
      const auto &[type, text] = typed;
      const Variant value = dbf.GetField(uid, field, 0);
      const std::string where = field.toStdString() + " of " + std::to_string(uid);
      // This branch has to come before the general null one: a blank text column gives an empty
      // string here, and the other types give Null.
      if (text == QLatin1String("(null)") && type == QLatin1String("String")) {
        // GDAL reads a blank text as null; the table has no null text of its own.
        EXPECT_EQ(value.AsString(), QString()) << where;
      } else if (text == QLatin1String("(null)")) {
        EXPECT_TRUE(value.IsNull()) << where;
      } else if (field == QLatin1String("ACTIVE")) {
        // GDAL shows a Boolean column's letters as they are.
        if (text == QLatin1String("?"))
          EXPECT_TRUE(value.IsNull()) << where;
        else
          EXPECT_EQ(value, Variant(text == QLatin1String("T"))) << where;
      } else if (type == QLatin1String("String")) {
        EXPECT_EQ(value.AsString(), text) << where;
      } else if (type == QLatin1String("Integer")) {
        EXPECT_EQ(value.AsInteger(), text.toInt()) << where;
      } else if (type == QLatin1String("Real")) {
        EXPECT_DOUBLE_EQ(value.AsDouble(), text.toDouble()) << where;
      } else if (type == QLatin1String("Date")) {
        // The listing shows dates as year/month/day.
        const QStringList parts = text.split(QLatin1Char('/'));
        EXPECT_EQ(value, Variant::FromDate(EncodeDate(parts[0].toInt(), parts[1].toInt(), parts[2].toInt())))
            << where;
      } else {
        // A column type unknown to this test is reported, so a changed fixture cannot pass
        // unchecked.
        ADD_FAILURE() << "unexpected type " << type.toStdString();
      }
    }
  }
}

TEST(DbfFile, TextsDecodeInTheLayersCodePage)
{
  TGIS_LayerVector layer;
  TGIS_FileDBF dbf(dbfFixtureDir + QStringLiteral("polish.dbf"), &layer, gisStreamRead);
  // The byte is 0: the table leaves its code page to the side file, which the layer reads.
  EXPECT_EQ(dbf.FileHeader().CodePage, 0);
  // The code page is set after the table was opened and still takes effect, because texts are
  // decoded when a value is asked for.
  layer.SetCodePage(1250);
  const auto features = ReadOgrInfoLayer(dbfFixtureDir + QStringLiteral("polish.ogrinfo.txt")).features;
  ASSERT_EQ(features.size(), 2u);
  for (std::int32_t uid = 1; uid <= 2; ++uid)
    for (const auto &[field, typed] : features[std::size_t(uid - 1)].values)
      EXPECT_EQ(dbf.GetField(uid, field, 0).AsString(), typed.second) << field.toStdString();
}

TEST(DbfFile, RecordsOutsideTheTableAreUnassigned)
{
  QTemporaryDir dir;
  const QString path =
      writeTableForDbfTest(dir, "two.dbf", tableBytesForDbfTest({{"A", 'N', 3}}, {"  1", "  2"}));
  TGIS_LayerVector layer;
  TGIS_FileDBF dbf(path, &layer, gisStreamRead);
  std::vector<std::int32_t> reads;
  // The hook is installed after opening, so the reads of header and descriptors are not recorded.
  dbf.SetOnRead([&](TGIS_Stream *, std::int32_t pos, void *, std::int32_t) { reads.push_back(pos); });
  // With two records, 0 and -1 lie before the first and 3 is the first number past the end.
  for (const std::int32_t uid : {0, -1, 3, 100}) {
    EXPECT_TRUE(dbf.GetField(uid, QStringLiteral("A"), 0).IsEmpty()) << uid;
    EXPECT_TRUE(dbf.GetField(uid, QString(), 0).IsEmpty()) << uid;
  }
  // No position was recorded, so the record number is refused before the file is touched.
  EXPECT_TRUE(reads.empty());
  // An empty name selects the column by the index in the last argument. With a name given, the
  // name decides, and its case does not matter; an unknown name or an index past the last column
  // gives an unassigned value.
  EXPECT_EQ(dbf.GetField(2, QString(), 0), Variant(std::int32_t(2)));
  EXPECT_EQ(dbf.GetField(1, QStringLiteral("a"), 0), Variant(std::int32_t(1)));
  EXPECT_TRUE(dbf.GetField(1, QStringLiteral("B"), 0).IsEmpty());
  EXPECT_TRUE(dbf.GetField(1, QString(), 5).IsEmpty());
}

TEST(DbfFile, RepeatedNamesGetCountersAndKeepTheirColumns)
{
  QTemporaryDir dir;
  // The repeated ten-letter name shows what happens when a counter has no room: the name is cut to
  // nine letters, so that with two digits it has eleven characters.
  std::vector<DescriptorForDbfTest> descriptors{{"ROAD", 'C', 2}, {"ROAD", 'C', 2}, {"ABCDEFGHIJ", 'C', 2},
                                                {"ABCDEFGHIJ", 'C', 2}};
  // Then a name repeated until its 255 alternatives are taken, and a last column after it.
  for (int i = 0; i < 257; ++i)
    descriptors.push_back({"X", 'C', 1});
  descriptors.push_back({"LAST", 'C', 4});
  // The record has a value for each descriptor, including the X that will be dropped: 8 + 257 + 4
  // = 269 bytes.
  QByteArray record = "r1r2a1a2";
  record += QByteArray(257, 'x');
  record += "last";
  const QString path = writeTableForDbfTest(dir, "names.dbf", tableBytesForDbfTest(descriptors, {record}));
  TGIS_LayerVector layer;
  TGIS_FileDBF dbf(path, &layer, gisStreamRead);
  const QStringList names = fieldNamesForDbfTest(layer);
  // Of the 257 columns named X, the first keeps its name and 255 get a counter, so 256 remain and
  // one is left out.
  ASSERT_EQ(names.size(), 4 + 256 + 1);
  EXPECT_EQ(names.mid(0, 4), QStringList({"ROAD", "ROAD01", "ABCDEFGHIJ", "ABCDEFGHI01"}));
  EXPECT_EQ(names[4], QStringLiteral("X"));
  EXPECT_EQ(names[5], QStringLiteral("X01"));
  // Counters are two hex digits, so counter 255 is ff; it stands 255 places after the plain X at
  // index 4.
  EXPECT_EQ(names[4 + 255], QStringLiteral("Xff"));
  EXPECT_EQ(names.last(), QStringLiteral("LAST"));
  EXPECT_EQ(dbf.GetField(1, QStringLiteral("ROAD01"), 0).AsString(), QStringLiteral("r2"));
  EXPECT_EQ(dbf.GetField(1, QStringLiteral("ABCDEFGHI01"), 0).AsString(), QStringLiteral("a2"));
  // The descriptor left out still takes its byte: the last column reads from the file's offset.
  EXPECT_EQ(dbf.GetField(1, QStringLiteral("LAST"), 0).AsString(), QStringLiteral("last"));
}

TEST(DbfFile, ATableWithoutFieldsCarriesAHiddenFiller)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("empty.dbf");
  {
    TGIS_LayerVector layer;
    TGIS_FileDBF dbf(path, &layer, gisStreamCreate);
    // The header is written first to take its 32 bytes, and again after the records, when their
    // number is known.
    dbf.WriteHeader();
    dbf.WriteStructure();
    ValuedPointForDbfTest shape;
    dbf.AddRecord(shape);
    dbf.AddRecord(shape);
    dbf.WriteHeader();
  }
  const QByteArray bytes = readTableForDbfTest(path);
  // 65 bytes of header, one descriptor and its closing byte, then two records of two bytes and the
  // end marker.
  ASSERT_EQ(bytes.size(), 65 + 2 * 2 + 1);
  EXPECT_EQ(bytes.mid(32, 7), QByteArray("_DUMMY\0", 7));
  EXPECT_EQ(bytes[32 + 11], 'C');
  EXPECT_EQ(bytes[32 + 16], 1);
  // Each record is a deletion mark and one blank for the filler column.
  EXPECT_EQ(bytes.mid(64), QByteArray("\r    \x1a"));
  TGIS_LayerVector back;
  TGIS_FileDBF dbf(path, &back, gisStreamRead);
  EXPECT_EQ(dbf.FileHeader().HeaderSize, 65);
  EXPECT_EQ(dbf.FileHeader().RecordSize, 2);
  EXPECT_EQ(dbf.RecordsCount(), 2);
  ASSERT_EQ(back.Fields().size(), 1u);
  EXPECT_EQ(back.Fields()[0]->Name(), QStringLiteral("_DUMMY"));
  // The filler stays in the layer's field list; being marked as deleted is what hides it.
  EXPECT_TRUE(back.Fields()[0]->Deleted());
}

TEST(DbfFile, LanguageDriverBytesFollowTheLayersCodePage)
{
  QTemporaryDir dir;
  struct Case
  {
    std::int32_t codePage;
    std::uint8_t byte;
  };
  // UTF-8 has no language driver byte, so 0 is written for it.
  for (const Case c : {Case{65001, 0}, Case{1250, 200}, Case{1252, 3}, Case{866, 101}}) {
    const QString path = dir.filePath(QStringLiteral("cp%1.dbf").arg(c.codePage));
    {
      TGIS_LayerVector layer;
      layer.SetCodePage(c.codePage);
      TGIS_FileDBF dbf(path, &layer, gisStreamCreate);
      dbf.WriteHeader();
      dbf.WriteStructure();
      dbf.WriteHeader();
    }
    EXPECT_EQ(std::uint8_t(readTableForDbfTest(path)[29]), c.byte) << c.codePage;
  }
  const QString path87 =
      writeTableForDbfTest(dir, "ld87.dbf", tableBytesForDbfTest({{"A", 'C', 1}}, {"a"}, 87));
  TGIS_LayerVector layer;
  // A code page is set beforehand to show that opening replaces it: byte 87 names no code page,
  // and the layer falls back to the system's. Byte 0, as in the test with Polish texts, is a
  // different case.
  layer.SetCodePage(1250);
  TGIS_FileDBF dbf(path87, &layer, gisStreamRead);
  EXPECT_EQ(layer.CodePage(), GisSystemCodePage());
}

TEST(DbfFile, DamagedTablesAreRefusedWithTheirPath)
{
  QTemporaryDir dir;
  // The header part takes 97 bytes and each record 6: the mark, three for A and two for B. The
  // damaged variants below change single header bytes of this table.
  const QByteArray good = tableBytesForDbfTest({{"A", 'C', 3}, {"B", 'N', 2}}, {"abc 1", "def 2"});
  struct Case
  {
    const char *name;
    QByteArray bytes;
  };
  QByteArray smallHeader = good;
  // Bytes 8 and 9 hold the header size, low byte first. 32 leaves no room for descriptors, and
  // FFFF below points past the end of the file.
  smallHeader[8] = 32;
  smallHeader[9] = 0;
  QByteArray hugeHeader = good;
  hugeHeader[8] = char(0xFF);
  hugeHeader[9] = char(0xFF);
  QByteArray negative = good;
  // Byte 7 is the highest of the record count, so 80 in hex turns the count negative.
  negative[7] = char(0x80);
  const Case cases[] = {
      {"short.dbf", good.left(31)},
      {"smallheader.dbf", smallHeader},
      {"hugeheader.dbf", hugeHeader},
      {"negative.dbf", negative},
  };
  for (const Case &c : cases) {
    const QString path = writeTableForDbfTest(dir, c.name, c.bytes);
    TGIS_LayerVector layer;
    expectTableErrorForDbfTest("0034 ", path, [&] { TGIS_FileDBF dbf(path, &layer, gisStreamRead); });
  }

  // A record cut off by the end of the file.
  const QString cut = writeTableForDbfTest(dir, "cut.dbf", good.left(good.size() - 3));
  TGIS_LayerVector layer;
  TGIS_FileDBF dbf(cut, &layer, gisStreamRead);
  EXPECT_EQ(dbf.GetField(1, QStringLiteral("B"), 0), Variant(std::int32_t(1)));
  expectTableErrorForDbfTest("0034 ", cut, [&] { dbf.GetField(2, QStringLiteral("B"), 0); });

  TGIS_LayerVector missingLayer;
  // A missing file raises the stream's own open error, not the numbered table error used above.
  EXPECT_THROW(TGIS_FileDBF(dir.filePath("missing.dbf"), &missingLayer, gisStreamRead), EFOpenError);
}

// Fields of the types this system does not read no longer cost the whole layer: a field stored as
// text (memo block numbers, variable texts) reads as read-only text of its stored value; one stored
// in binary is left out with one warning naming it and its type; the columns after them keep their
// places, and the file is only read.
TEST(DbfFile, FieldsOfOtherTypesOpenReadOnlyOrAreLeftOut)
{
  QTemporaryDir dir;
  // Byte runs that hold zeros are given with their length, since a plain literal would end at the
  // first zero.
  const QByteArray record = QByteArray("abcd") + QByteArray("        12") + QByteArray("\x07\x00\x00\x00", 4) +
                            QByteArray(8, '\x01') + QByteArray("vc  ") + QByteArray("\x01\x00\x00\x00", 4) +
                            QByteArray("last");
  // The letter M occurs twice on purpose: with width 10 its block number is text and is kept, with
  // width 4 it is binary and is left out. LAST comes at the end to show that skipped columns still
  // count in the record offsets.
  const QByteArray bytes = tableBytesForDbfTest(
      {{"NAME", 'C', 4}, {"NOTE", 'M', 10}, {"COUNT", 'I', 4}, {"WHEN", 'T', 8}, {"VAR", 'V', 4},
       {"BLOCK", 'M', 4}, {"LAST", 'C', 4}},
      {record});
  const QString path = writeTableForDbfTest(dir, "other.dbf", bytes);

  // The capture must exist before the table is opened, because the warnings are issued during
  // opening.
  CapturedMessages log("carteva.gis");
  {
    TGIS_LayerVector layer;
    TGIS_FileDBF dbf(path, &layer, gisStreamRead);
    EXPECT_EQ(fieldNamesForDbfTest(layer), QStringList({"NAME", "NOTE", "VAR", "LAST"}));
    struct Expected
    {
      const char *field;
      const char *value;
      bool readOnly;
    };
    const Expected expected[] = {
        {"NAME", "abcd", false}, {"NOTE", "12", true}, {"VAR", "vc", true}, {"LAST", "last", false}};
    for (const Expected &e : expected) {
      const QString name = QString::fromLatin1(e.field);
      const std::int32_t index = layer.FindFieldInternal(name);
      // The index is asserted first because the lines below use it to fetch the field.
      ASSERT_GE(index, 0) << e.field;
      EXPECT_EQ(layer.FieldInfo(index)->FieldType(), gisFieldTypeString) << e.field;
      EXPECT_EQ(layer.FieldInfo(index)->ReadOnly(), e.readOnly) << e.field;
      // Texts keep their leading blanks, as a block number is stored right-aligned.
      EXPECT_EQ(dbf.GetField(1, name, 0).AsString().trimmed(), QString::fromLatin1(e.value)) << e.field;
    }
  }
  const QStringList warnings = log.Messages();
  ASSERT_EQ(warnings.size(), 3) << warnings.join(QLatin1Char('|')).toStdString();
  // Warnings come in the order of the columns in the file, which the loop relies on.
  const char *const leftOut[][2] = {{"COUNT", "I"}, {"WHEN", "T"}, {"BLOCK", "M"}};
  for (qsizetype i = 0; i < warnings.size(); ++i) {
    EXPECT_TRUE(warnings[i].contains(QStringLiteral("\"%1\" of type %2").arg(QString::fromLatin1(leftOut[i][0]),
                                                                            QString::fromLatin1(leftOut[i][1]))))
        << warnings[i].toStdString();
    EXPECT_TRUE(warnings[i].contains(path)) << warnings[i].toStdString();
  }
  EXPECT_EQ(readTableForDbfTest(path), bytes);
}

TEST(DbfFile, StructuresBeyondSixteenBitsAreRefusedBeforeWriting)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("wide.dbf");
  TGIS_LayerVector layer;
  // 300 fields of 254 bytes and the mark make a record of 76201 bytes, more than the 65535 that
  // the header can hold. The header size, 32 + 9600 + 1, would still fit.
  for (int i = 0; i < 300; ++i)
    layer.AddField(QStringLiteral("F%1").arg(i), gisFieldTypeString, 254, 0);
  layer.PrepareExportFieldNames(10);
  TGIS_FileDBF dbf(path, &layer, gisStreamCreate);
  // Without the end marker, the size checked below counts just the 32 bytes of the first header,
  // which proves that no descriptor was written before the refusal.
  dbf.SetSkipEndMarker(true);
  dbf.WriteHeader();
  EXPECT_THROW(dbf.WriteStructure(), EGIS_Exception);
  EXPECT_EQ(dbf.Size(), 32);
}

TEST(DbfFile, RecordsAreAppendedAndCopiedInTheLayersStructure)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("copy.dbf");
  TGIS_LayerVector layer;
  layer.SetCodePage(1250);
  layer.AddField(QStringLiteral("name"), gisFieldTypeString, 6, 0);
  layer.AddField(QStringLiteral("size"), gisFieldTypeNumber, 5, 2);
  layer.AddField(QStringLiteral("gone"), gisFieldTypeString, 3, 0);
  // The deleted field gets no descriptor and no bytes, although the shape below has a value for
  // it. A record is therefore 1 + 6 + 5 = 12 bytes.
  layer.FieldInfo(2)->SetDeleted(true);
  layer.PrepareExportFieldNames(10);
  {
    TGIS_FileDBF dbf(path, &layer, gisStreamCreate);
    dbf.WriteHeader();
    dbf.WriteStructure();
    ValuedPointForDbfTest shape;
    shape.values[QStringLiteral("name")] = Variant(QStringLiteral("Łąka"));
    shape.values[QStringLiteral("size")] = Variant(3.14159);
    shape.values[QStringLiteral("gone")] = Variant(QStringLiteral("xyz"));
    dbf.AddRecord(shape);
    // Too wide for its decimals: it keeps as many as fit.
    shape.values[QStringLiteral("size")] = Variant(1234.5);
    dbf.AddRecord(shape);
    // Too wide for the field: the record is refused, naming layer, field and value.
    shape.values[QStringLiteral("size")] = Variant(123456.0);
    try {
      // The refused record must leave nothing behind; the comparison of the file's bytes below
      // finds two records and the end marker.
      dbf.AddRecord(shape);
      ADD_FAILURE() << "written";
    } catch (const EGIS_Exception &e) {
      EXPECT_TRUE(e.Message().contains(QLatin1String("\"SIZE\"")) || e.Message().contains(QLatin1String("\"size\"")))
          << e.Message().toStdString();
      EXPECT_TRUE(e.Message().contains(QLatin1String("123456"))) << e.Message().toStdString();
    }
    dbf.WriteHeader();
  }
  const QByteArray bytes = readTableForDbfTest(path);
  // Two descriptors are counted, not three, because of the deleted field.
  const qsizetype records = 32 + 2 * 32 + 1;
  EXPECT_EQ(bytes.mid(records), QByteArray(" \xa3\xb9ka   3.14") + QByteArray(" \xa3\xb9ka   1234") + "\x1a");

  // The copy takes the values by the other layer's names, in its widths.
  TGIS_LayerVector source;
  TGIS_FileDBF dbf(path, &source, gisStreamRead);
  TGIS_LayerVector target;
  target.AddField(QStringLiteral("SIZE"), gisFieldTypeNumber, 6, 1);
  target.AddField(QStringLiteral("OTHER"), gisFieldTypeString, 2, 0);
  TGIS_MemoryStream copy;
  // Only records are copied, without header or end marker. Columns are matched by name, and OTHER,
  // which the source lacks, is filled with blanks.
  dbf.CopyRecords(&copy, &target);
  QByteArray copied(int(copy.Size()), '\0');
  // Writing left the position at the end of the stream, so it must go back before reading.
  copy.Seek(0, soBeginning);
  copy.ReadBuffer(copied.data(), copied.size());
  // Each record is 1 + 6 + 2 = 9 bytes. The copy starts from the values as stored, so 1234.5,
  // which was written as 1234, arrives as 1234.0.
  EXPECT_EQ(copied, QByteArray("    3.1  ") + QByteArray(" 1234.0  "));
}

TEST(DbfFile, ReadingATableAgainReplacesTheLayersFields)
{
  TGIS_LayerVector layer;
  layer.AddField(QStringLiteral("OLD"), gisFieldTypeString, 4, 0);
  // The first pass shows that the old field is removed. The second shows that the table's own
  // names are replaced too, not added again with counters.
  for (int pass = 0; pass < 2; ++pass) {
    TGIS_FileDBF dbf(dbfFixtureDir + QStringLiteral("polish.dbf"), &layer, gisStreamRead);
    EXPECT_EQ(fieldNamesForDbfTest(layer), QStringList({"NAME", "CITY"})) << pass;
    EXPECT_EQ(layer.FindField(QStringLiteral("OLD")), -1);
    EXPECT_EQ(layer.FindFieldInternal(QStringLiteral("CITY")), 1);
  }
}
