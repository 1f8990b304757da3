#include "gis/storage/GisLayerSHP.h"
#include "gis/vector/GisShape.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

const QString damageSourceDir = QStringLiteral(CARTEVA_TEST_FIXTURES "/../../data/naturalearth/");
constexpr int damageCountriesTotal = 240;

// The sample's countries copied into a folder of the test's own, where a case damages them.
class LayerSHPDamage : public ::testing::Test
{
public:
  void SetUp() override { ASSERT_TRUE(folder.isValid()); }

  // A fresh copy of the files in a folder of the case's own.
  void CopyFiles(int ACase)
  {
    caseFolder = folder.filePath(QString::number(ACase));
    ASSERT_TRUE(QDir().mkpath(caseFolder));
    for (const char *extension : {"shp", "shx", "dbf", "prj", "cpg"})
      ASSERT_TRUE(QFile::copy(damageSourceDir + QStringLiteral("countries.") + QLatin1String(extension),
                              FilePath(extension)));
  }

  QString FilePath(const char *extension) const
  {
    return caseFolder + QStringLiteral("/countries.") + QLatin1String(extension);
  }

  QByteArray Bytes(const char *extension) const
  {
    QFile file(FilePath(extension));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  }

  void Write(const char *extension, const QByteArray &bytes) const
  {
    QFile file(FilePath(extension));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }

  // Every file's digest, to show that reading a damaged layer writes nothing.
  std::map<QString, QByteArray> Digests() const
  {
    std::map<QString, QByteArray> digests;
    for (const QString &name : QDir(caseFolder).entryList(QDir::Files))
      if (QFile file(caseFolder + QLatin1Char('/') + name); file.open(QIODevice::ReadOnly))
        digests[name] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    return digests;
  }

  // Opens the layer and reads every shape; the number read with geometry (the records the damage
  // took are listed without geometry).
  int ReadAll(TGIS_LayerSHP &layer) const
  {
    layer.SetPath(FilePath("shp"));
    layer.Open();
    int count = 0;
    layer.CursorFirst(0, false, GisWholeWorldExtent(), QString(), nullptr, QString(), true);
    for (; !layer.CursorEof(0); layer.CursorNext(0))
      count += layer.CursorShape(0)->IsEmpty() ? 0 : 1;
    return count;
  }

  QTemporaryDir folder;
  QString caseFolder;
};

} // namespace

// A shapefile cut short or with an index past its end opens, says what is missing and gives the
// records that are there; sound files give no note. The files are never written to.
TEST_F(LayerSHPDamage, DamagedFilesOpenWithANoteAndTheirReadableShapes)
{
  struct Case
  {
    const char *name;
    std::function<void(LayerSHPDamage &)> damage;
    const char *note;  // empty for sound files
    int least;
    int most;
  };
  const Case cases[] = {
      {"sound", [](LayerSHPDamage &) {}, "", damageCountriesTotal, damageCountriesTotal},
      {"main file cut to half",
       [](LayerSHPDamage &t) {
         const QByteArray shp = t.Bytes("shp");
         t.Write("shp", shp.left(shp.size() / 2));
       },
       "\"countries.shp\" ends after", 1, damageCountriesTotal - 1},
      {"main file cut to half, no index",
       [](LayerSHPDamage &t) {
         const QByteArray shp = t.Bytes("shp");
         t.Write("shp", shp.left(shp.size() / 2));
         QFile::remove(t.FilePath("shx"));
       },
       "\"countries.shp\" ends after", 1, damageCountriesTotal - 1},
      {"one index entry past the end",
       [](LayerSHPDamage &t) {
         QByteArray shx = t.Bytes("shx");
         const auto offsetWords = qint32(t.Bytes("shp").size() / 2 + 100);
         qToBigEndian(offsetWords, shx.data() + 100 + 8 * 9);
         t.Write("shx", shx);
       },
       "\"countries.shx\" points past the end of \"countries.shp\" for 1 of its 240 records",
       damageCountriesTotal - 1, damageCountriesTotal - 1},
      {"index cut short",
       [](LayerSHPDamage &t) {
         const QByteArray shx = t.Bytes("shx");
         t.Write("shx", shx.left(100 + 8 * 10));
       },
       "\"countries.shx\" ends after 180 of the 2020 bytes its header gives", 10, 10},
      {"table cut short",
       [](LayerSHPDamage &t) {
         const QByteArray dbf = t.Bytes("dbf");
         t.Write("dbf", dbf.left(dbf.size() / 3));
       },
       "\"countries.dbf\" ends after", damageCountriesTotal, damageCountriesTotal},
  };
  int number = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    CopyFiles(++number);
    c.damage(*this);
    const auto before = Digests();
    TGIS_LayerSHP layer;
    int count = -1;
    EXPECT_NO_THROW(count = ReadAll(layer));
    EXPECT_GE(count, c.least);
    EXPECT_LE(count, c.most);
    if (*c.note == '\0') {
      EXPECT_TRUE(layer.DamageNote().isEmpty()) << layer.DamageNote().toStdString();
    } else {
      EXPECT_TRUE(layer.DamageNote().contains(QString::fromUtf8(c.note))) << layer.DamageNote().toStdString();
    }
    EXPECT_EQ(Digests(), before);
  }
}

// A table with fields of other types opens with the layer: a memo field reads as read-only text, an
// integer field stored in binary is left out, and saving the layer loses nothing of the file.
TEST_F(LayerSHPDamage, FieldsOfOtherTypesOpenWithTheLayerAndSavingKeepsThem)
{
  CopyFiles(1);
  // Header, three descriptors (name, type letter, width), the terminator, then one record per shape.
  const struct
  {
    const char *name;
    char letter;
    std::uint8_t width;
  } fields[] = {{"NAME", 'C', 8}, {"NOTE", 'M', 10}, {"COUNT", 'I', 4}};
  QByteArray table(32, '\0');
  table[0] = 3;
  qToLittleEndian<qint32>(damageCountriesTotal, table.data() + 4);
  qToLittleEndian<quint16>(quint16(32 + 32 * 3 + 1), table.data() + 8);
  qToLittleEndian<quint16>(quint16(1 + 8 + 10 + 4), table.data() + 10);
  for (const auto &field : fields) {
    QByteArray descriptor(32, '\0');
    descriptor.replace(0, int(qstrlen(field.name)), field.name);
    descriptor[11] = field.letter;
    descriptor[16] = char(field.width);
    table += descriptor;
  }
  table += char(13);
  for (int uid = 1; uid <= damageCountriesTotal; ++uid)
    table += ' ' + QByteArray("land").leftJustified(8, ' ') + QByteArray::number(uid).rightJustified(10, ' ') +
             QByteArray("\x05\x00\x00\x00", 4);
  table += char(26);
  Write("dbf", table);
  const auto before = Digests();

  TGIS_LayerSHP layer;
  EXPECT_EQ(ReadAll(layer), damageCountriesTotal);
  const std::int32_t note = layer.FindFieldInternal(QStringLiteral("NOTE"));
  ASSERT_GE(note, 0);
  EXPECT_TRUE(layer.FieldInfo(note)->ReadOnly());
  EXPECT_LT(layer.FindFieldInternal(QStringLiteral("COUNT")), 0);
  EXPECT_EQ(layer.GetShape(7)->GetField(QStringLiteral("NOTE")).AsString(), QStringLiteral("         7"));
  EXPECT_EQ(layer.GetShape(7)->GetField(QStringLiteral("NAME")).AsString(), QStringLiteral("land"));
  layer.SaveAll();
  EXPECT_EQ(Digests(), before);
}
