/*
 * Runs saves of a copied countries shapefile in a separate probe process and compares the files'
 * bytes with a known old and new state. One test stops the probe at a named step, then reopens the
 * layer and expects the complete old set or the complete new one. The other locks a file first and
 * expects the save to fail without changing the folder. Each case works in its own temporary
 * folder.
 */
#include "gis/core/GisException.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/storage/GisLayerSHP.h"
#include "gis/vector/GisShape.h"
#include "platform/rtl/FileStream.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

// A save of a shapefile layer killed at each step of its swap (a probe process stopped dead), and
// saves refused while another writer holds the files.

namespace {

const QString crashSafetyDataDir = QStringLiteral(CARTEVA_TEST_FIXTURES "/../../data/naturalearth/");

// A file that can't be opened gives empty bytes, the same as an empty file.
QByteArray crashSafetyBytes(const QString &path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The table's bytes without its date of last update (bytes 1 to 3), which a save on another day changes.
QByteArray tableBytesWithoutDate(const QString &path)
{
  QByteArray bytes = crashSafetyBytes(path);
  if (bytes.size() > 4)
    bytes.replace(1, 3, QByteArray(3, '\0'));
  return bytes;
}

QString copyCountriesForCrashTest(const QTemporaryDir &dir)
{
  for (const char *ext : {"shp", "shx", "dbf", "prj", "cpg"}) {
    const QString target = dir.filePath(QStringLiteral("countries.") + ext);
    QFile::copy(crashSafetyDataDir + QStringLiteral("countries.") + ext, target);
    // A copy takes over the source's permissions, so a read-only sample would otherwise give files
    // that can't be saved.
    QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  }
  return dir.filePath(QStringLiteral("countries.shp"));
}

// The three files whose old and new states are compared; the table is held with its date blanked.
struct CountriesFileSet
{
  QByteArray shp, shx, dbf;
};

CountriesFileSet readCountriesFileSet(const QTemporaryDir &dir)
{
  return {crashSafetyBytes(dir.filePath(QStringLiteral("countries.shp"))),
          crashSafetyBytes(dir.filePath(QStringLiteral("countries.shx"))),
          tableBytesWithoutDate(dir.filePath(QStringLiteral("countries.dbf")))};
}

// Runs the save probe on the shapefile; true when it ended normally.
bool runShapefileSaveProbe(const QString &path, const QString &step)
{
  QProcess probe;
  probe.start(QStringLiteral(CARTEVA_SHAPEFILE_SAVE_PROBE), {path, step});
  EXPECT_TRUE(probe.waitForFinished(120000)) << step.toStdString();
  // A crash and a nonzero exit code both count as not ended normally.
  return probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

// Too few bytes give -1, which can't equal a record count.
std::int32_t littleEndianAt(const QByteArray &bytes, int offset)
{
  std::int32_t value = -1;
  if (bytes.size() >= offset + 4)
    std::memcpy(&value, bytes.constData() + offset, 4);
  return value;
}

} // namespace

TEST(LayerSHPCrashSafety, AKilledSaveLeavesWholeFilesThatReopenAsOneSet)
{
  QTemporaryDir reference;
  const QString referencePath = copyCountriesForCrashTest(reference);
  const CountriesFileSet oldSet = readCountriesFileSet(reference);
  // An uninterrupted save on a separate copy gives the bytes that a finished swap must reproduce.
  ASSERT_TRUE(runShapefileSaveProbe(referencePath, QStringLiteral("none")));
  const CountriesFileSet newSet = readCountriesFileSet(reference);
  // If old and new were equal, the comparisons below couldn't tell which state a file is in.
  ASSERT_NE(newSet.shp, oldSet.shp);
  ASSERT_NE(newSet.dbf, oldSet.dbf);

  struct KilledSaveCase
  {
    const char *step;
    bool savedAfterReopening; // the temporary files were complete: opening finishes the swap
  };
  for (const KilledSaveCase &c : {KilledSaveCase{"writing", false}, KilledSaveCase{"synced", false},
                                  KilledSaveCase{"backups", true}, KilledSaveCase{"renamed", true}}) {
    SCOPED_TRACE(c.step);
    QTemporaryDir dir;
    const QString path = copyCountriesForCrashTest(dir);
    EXPECT_FALSE(runShapefileSaveProbe(path, QString::fromLatin1(c.step))) << "the probe was not stopped";

    // Right after the crash each file is whole, old or new.
    const CountriesFileSet left = readCountriesFileSet(dir);
    // Each file is checked by itself, so a mix of old and new files is accepted here; only
    // reopening has to bring them back to one set.
    EXPECT_TRUE(left.shp == oldSet.shp || left.shp == newSet.shp);
    EXPECT_TRUE(left.shx == oldSet.shx || left.shx == newSet.shx);
    EXPECT_TRUE(left.dbf == oldSet.dbf || left.dbf == newSet.dbf);

    TGIS_LayerSHP reopened;
    reopened.SetPath(path);
    reopened.Open();
    std::int32_t count = 0;
    QString firstName;
    for (TGIS_Shape *shape : reopened.Loop()) {
      if (count++ == 0)
        firstName = shape->GetField(QStringLiteral("NAME")).AsString();
    }
    const CountriesFileSet after = readCountriesFileSet(dir);
    // The index has a 100-byte header and 8 bytes per record: 2020 bytes give (2020 - 100) / 8 =
    // 240.
    const std::int32_t indexRecords = std::int32_t((after.shx.size() - 100) / 8);
    EXPECT_EQ(count, indexRecords);
    // The table header holds its record count at byte 4, so the shapes, the index and the table
    // must all agree.
    EXPECT_EQ(count, littleEndianAt(after.dbf, 4));
    if (c.savedAfterReopening) {
      // The probe's save leaves one record fewer than the original 240 and renames the first, so
      // count and name both tell the states apart.
      EXPECT_EQ(count, 239);
      EXPECT_EQ(firstName, QStringLiteral("Saved by the probe"));
      EXPECT_TRUE(after.shp == newSet.shp && after.shx == newSet.shx && after.dbf == newSet.dbf);
    } else {
      EXPECT_EQ(count, 240);
      EXPECT_NE(firstName, QStringLiteral("Saved by the probe"));
      EXPECT_TRUE(after.shp == oldSet.shp && after.shx == oldSet.shx && after.dbf == oldSet.dbf);
    }
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("~swap")));
  }
}

TEST(LayerSHPCrashSafety, FilesHeldByAnotherWriterAreNotSaved)
{
  // The held file: the table itself, or the temporary main file of a save running elsewhere.
  for (const char *held : {"countries.dbf", "countries.shp~tmp"}) {
    SCOPED_TRACE(held);
    QTemporaryDir dir;
    const QString path = copyCountriesForCrashTest(dir);
    const QString heldPath = dir.filePath(QString::fromLatin1(held));
    // The copied set has no temporary main file, so an empty one is made and closed before the
    // lock is taken.
    if (!QFile::exists(heldPath)) {
      QFile other(heldPath);
      ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    }
    // The lock must outlive the save attempt, so this stream stays open until the end of the loop
    // pass.
    TFileStream otherWriter(heldPath, fmOpenRead);
    ASSERT_TRUE(otherWriter.LockAgainstOtherWriters());

    // Taken after the held file exists, so that file is compared too. Names are the keys, so a
    // leftover or missing file also fails the comparison.
    QMap<QString, QByteArray> before;
    for (const QString &file : QDir(dir.path()).entryList(QDir::Files))
      before[file] = crashSafetyBytes(dir.filePath(file));
    TGIS_LayerSHP layer;
    layer.SetPath(path);
    layer.Open();
    // Without a pending edit there would be nothing to save.
    layer.GetShape(3)->MakeEditable()->SetField(QStringLiteral("NAME"), Variant(QStringLiteral("Held")));
    try {
      layer.SaveData();
      ADD_FAILURE() << "saved over a file another writer holds";
    } catch (const EGIS_Exception &e) {
      EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("0086"))) << e.what();
      // The error names the layer's main file, even when the table is the one held.
      EXPECT_EQ(e.RefString, path);
    }
    // The refused save must keep the edit pending, so that it can be tried again.
    EXPECT_TRUE(layer.MustSave());
    QMap<QString, QByteArray> after;
    for (const QString &file : QDir(dir.path()).entryList(QDir::Files))
      after[file] = crashSafetyBytes(dir.filePath(file));
    EXPECT_EQ(after, before);
  }
}
