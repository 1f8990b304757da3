/*
 * Writes shapefiles with TGIS_LayerSHP in temporary folders and checks the bytes, headers and
 * backups on disk, then reads the result with a new layer and at times with ogrinfo. New files are
 * first written under temporary names and swapped in at the end, so many tests take a snapshot of
 * the folder before a write and compare it after a failure. Writers stand in inner scopes so that
 * they are closed before their files are examined. Some tests build the failure themselves, with a
 * folder in the way, a file size limit or a half-finished swap.
 */
#include "gis/core/GisException.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/core/GisGlobalOptions.h"
#include "platform/rtl/FileStream.h"
#include "platform/rtl/StringList.h"
#include "gis/storage/GisFileSHP.h"
#include "gis/storage/GisLayerSHP.h"
#include "gis/storage/GisShapefileSwap.h"
#include "gis/vector/GisRTree.h"
#include "gis/vector/GisShape.h"
#include "gis/vector/GisShapePoint.h"
#include "gis/vector/GisShapePolygon.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <map>

#include <sys/resource.h>

// The shapefile layer writing its own files: an empty shapefile, direct write, an export of another
// layer, saving its edits, merging, and what an abort or an interrupted swap leaves behind.

namespace {

const QString shpWritingDataDir = QStringLiteral(CARTEVA_TEST_FIXTURES "/../../data/naturalearth/");

// A file that cannot be opened gives the same empty result as an empty file, so tests that need
// the file to exist check that separately.
QByteArray shpWritingBytes(const QString &path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString copyNaturalEarthForWriting(const QString &name, const QTemporaryDir &dir)
{
  for (const char *ext : {"shp", "shx", "dbf", "prj", "cpg"})
    QFile::copy(shpWritingDataDir + name + '.' + ext, dir.filePath(name + '.' + ext));
  // QFile::copy carries the source's permissions over, so a copy of a read-only data file could
  // not be written until this is set.
  for (const QString &file : QDir(dir.path()).entryList(QDir::Files))
    QFile(dir.filePath(file)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  return dir.filePath(name + QStringLiteral(".shp"));
}

std::unique_ptr<TGIS_LayerSHP> openShpForWriting(const QString &path)
{
  auto layer = std::make_unique<TGIS_LayerSHP>();
  layer->SetPath(path);
  layer->Open();
  return layer;
}

// Counts by running a whole scan, so edited and new shapes count and deleted ones do not.
std::int32_t shpWritingCount(TGIS_LayerSHP &layer)
{
  std::int32_t count = 0;
  for (TGIS_Shape *shape : layer.Loop()) {
    (void)shape;
    ++count;
  }
  return count;
}

// Looks for files alone; a folder put under such a name on purpose is not reported.
QStringList temporaryLeftovers(const QTemporaryDir &dir)
{
  return QDir(dir.path()).entryList({QStringLiteral("*~tmp"), QStringLiteral("*~swap")}, QDir::Files);
}

// Comparing two of these maps shows a changed byte as well as a file that was added or has gone.
std::map<QString, QByteArray> folderBytes(const QTemporaryDir &dir)
{
  std::map<QString, QByteArray> bytes;
  for (const QString &file : QDir(dir.path()).entryList(QDir::Files))
    bytes[file] = shpWritingBytes(dir.filePath(file));
  return bytes;
}

// The type code takes the four bytes from 32, so at least 36 are needed. A missing or shorter file
// gives -1, which is no shape type.
std::int32_t headerTypeOf(const QString &path)
{
  const QByteArray bytes = shpWritingBytes(path);
  return bytes.size() >= 36 ? *reinterpret_cast<const std::int32_t *>(bytes.constData() + 32) : -1;
}

// The header type and box (bytes 32 to 100) of a main or index file.
QByteArray headerTypeAndBox(const QString &path) { return shpWritingBytes(path).mid(32, 68); }

// The ring has three corners and repeats the first to close: for x = 3 it runs (3,0), (3,1),
// (4,1), (3,0). That is clockwise, the direction of an outer ring in a shapefile. Z is 1
// throughout and is kept only if the dimension has it.
std::unique_ptr<TGIS_Shape> squareForWriting(double x, TGIS_DimensionType dim = gisDimensionXY)
{
  auto shape = std::make_unique<TGIS_ShapePolygon>(dim);
  shape->AddPart();
  for (const TGIS_Point3D &p : {TGIS_Point3D{x, 0, 1, 0}, TGIS_Point3D{x, 1, 1, 0}, TGIS_Point3D{x + 1, 1, 1, 0},
                                TGIS_Point3D{x, 0, 1, 0}})
    shape->AddPoint3D(p);
  return shape;
}

std::unique_ptr<TGIS_Shape> pointForWriting(double x)
{
  auto shape = std::make_unique<TGIS_ShapePoint>(gisDimensionXY);
  shape->AddPart();
  shape->AddPoint3D({x, x, 0, 0});
  return shape;
}

} // namespace

// Builds a shapefile without records, then builds again under the same name, which must raise an
// error and change nothing in the folder.
TEST(LayerSHPWriting, BuildMakesAnEmptyShapefileAndRefusesExistingFiles)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("empty.shp"));
  {
    TGIS_LayerSHP layer;
    layer.AddField(QStringLiteral("Name"), gisFieldTypeString, 10, 0);
    layer.Build(path, {0, 0, 10, 10}, gisShapeTypePolygon, gisDimensionXY);
  }
  // With no records the main and index files consist of their 100-byte headers.
  EXPECT_EQ(shpWritingBytes(path).size(), 100);
  EXPECT_EQ(shpWritingBytes(dir.filePath(QStringLiteral("empty.shx"))).size(), 100);
  // 5 is the shapefile type for a polygon without Z and M.
  EXPECT_EQ(headerTypeOf(path), 5);
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("empty.dbf"))));
  EXPECT_TRUE(temporaryLeftovers(dir).isEmpty());

  const auto before = folderBytes(dir);
  TGIS_LayerSHP again;
  try {
    again.Build(path, {0, 0, 1, 1}, gisShapeTypePoint, gisDimensionXY);
    FAIL() << "Build over an existing shapefile";
  } catch (const EGIS_Exception &e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("0033"))) << e.what();
    // The error carries the full path of the file in the way, also when the caller gave a relative
    // one.
    EXPECT_EQ(e.RefString, GisExpandFileName(path));
  }
  EXPECT_EQ(folderBytes(dir), before);

  auto reopened = openShpForWriting(path);
  EXPECT_EQ(shpWritingCount(*reopened), 0);
}

// A shapefile whose name differs from an existing one only in letter case is another file: it is
// made, and the existing one keeps its bytes.
TEST(LayerSHPWriting, BuildMakesAShapefileBesideOneNamedInAnotherCase)
{
  QTemporaryDir dir;
  {
    TGIS_LayerSHP layer;
    layer.Build(dir.filePath(QStringLiteral("roads.shp")), {0, 0, 10, 10}, gisShapeTypePolygon, gisDimensionXY);
  }
  // Taken once the first layer is closed, so that these are its final bytes.
  const auto before = folderBytes(dir);
  {
    TGIS_LayerSHP layer;
    layer.Build(dir.filePath(QStringLiteral("ROADS.shp")), {0, 0, 1, 1}, gisShapeTypePoint, gisDimensionXY);
  }
  const auto after = folderBytes(dir);
  // Goes through the old names only, since the folder now also has the new files; at() throws if
  // an old one has disappeared.
  for (const auto &[name, bytes] : before)
    EXPECT_EQ(after.at(name), bytes) << name.toStdString();
  // Type 1 is a point: the new name has its own file and not the polygon header of the old one.
  EXPECT_EQ(headerTypeOf(dir.filePath(QStringLiteral("ROADS.shp"))), 1);
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("ROADS.dbf"))));
}

// A side file that cannot be written is reported with its name and the system's reason.
TEST(LayerSHPWriting, ACodePageFileThatCannotBeWrittenIsNamedWithTheReason)
{
  QTemporaryDir dir;
  // A folder under the temporary name makes the system refuse to open the file for writing, with
  // EISDIR.
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("coded.cpg~tmp")));
  TGIS_LayerSHP layer;
  layer.SetCodePage(1252);
  try {
    layer.Build(dir.filePath(QStringLiteral("coded.shp")), {0, 0, 1, 1}, gisShapeTypePoint, gisDimensionXY);
    FAIL() << "the code page file was written";
  } catch (const EGIS_Exception &e) {
    // The message names the final file, without the ~tmp ending under which the write failed.
    EXPECT_TRUE(e.Message().contains(QStringLiteral("coded.cpg: ") + SysErrorMessage(EISDIR))) << e.what();
  }
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("coded.shp"))));
}

// Replaces an existing shapefile by a direct write: initialize, write shape by shape, finalize.
// The old file must stay readable until the last step.
TEST(LayerSHPWriting, DirectWriteSwapsInAtTheEndAndMatchesIndexHeader)
{
  QTemporaryDir dir;
  const QString path = copyNaturalEarthForWriting(QStringLiteral("countries"), dir);
  const QByteArray oldShp = shpWritingBytes(path);
  {
    TGIS_LayerSHP writer;
    writer.InitializeDirectWrite(path, {0, 0, 10, 10}, gisShapeTypePolygon, gisDimensionXYZ);
    for (int i = 0; i < 3; ++i) {
      // The middle shape has no Z, although the file is XYZ; it is accepted, and the count of 3
      // below includes it.
      auto shape = squareForWriting(i, i == 1 ? gisDimensionXY : gisDimensionXYZ);
      writer.WriteShapeDirect(shape.get());
    }
    auto point = pointForWriting(1);
    try {
      // A shape of another kind is refused with an error, but the write goes on and can still be
      // finalized.
      writer.WriteShapeDirect(point.get());
      FAIL() << "a point went into a polygon file";
    } catch (const EGIS_Exception &e) {
      EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("0010"))) << e.what();
    }
    EXPECT_EQ(shpWritingBytes(path), oldShp) << "the old file must stay until the write is finished";
    writer.FinalizeDirectWrite();
  }
  // 15 is the polygon type with Z.
  EXPECT_EQ(headerTypeOf(path), 15);
  // The box is complete only after the last shape, so this also shows that both headers were
  // brought up to date at the end.
  EXPECT_EQ(headerTypeAndBox(path), headerTypeAndBox(dir.filePath(QStringLiteral("countries.shx"))));
  auto reopened = openShpForWriting(path);
  EXPECT_EQ(shpWritingCount(*reopened), 3);
  EXPECT_TRUE(temporaryLeftovers(dir).isEmpty());
}

TEST(LayerSHPWriting, DirectWriteNeverFinishedLeavesTheOldFilesAndNoTemporary)
{
  QTemporaryDir dir;
  const QString path = copyNaturalEarthForWriting(QStringLiteral("countries"), dir);
  const auto before = folderBytes(dir);
  {
    // The writer leaves its scope without FinalizeDirectWrite, and its destruction has to clear
    // the temporary files away.
    TGIS_LayerSHP writer;
    writer.InitializeDirectWrite(path, {0, 0, 10, 10}, gisShapeTypePolygon, gisDimensionXY);
    auto shape = squareForWriting(0);
    writer.WriteShapeDirect(shape.get());
  }
  // Equal folders mean both that the old files are untouched and that no temporary file remains.
  EXPECT_EQ(folderBytes(dir), before);
}

// A shapefile holds one kind of shape. The source mixes points and a polygon, and with the kind
// given as unknown the first shape decides.
TEST(LayerSHPWriting, ExportWritesOnlyTheFirstKindAndReadsBackInGdal)
{
  QTemporaryDir dir;
  TGIS_LayerVector source;
  source.SetCodePage(65001);
  source.AddField(QStringLiteral("Name"), gisFieldTypeString, 20, 0);
  source.Open();
  const char *names[] = {"Zürich", "Łódź", "Ålesund", "Kraków"};
  for (int i = 0; i < 4; ++i) {
    // Shape 1, named Łódź, is the polygon; shapes 0, 2 and 3 are points and the ones that must
    // arrive.
    auto shape = i == 1 ? squareForWriting(i) : pointForWriting(i);
    TGIS_Shape *added = source.AddShape(shape.get(), false);
    added->SetField(QStringLiteral("Name"), Variant(QString::fromUtf8(names[i])));
  }
  const QString path = dir.filePath(QStringLiteral("places.shp"));
  TGIS_LayerSHP target;
  target.SetPath(path);
  target.ImportLayer(&source, GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false);
  EXPECT_EQ(headerTypeOf(path), 1);
  auto reopened = openShpForWriting(path);
  QStringList read;
  for (TGIS_Shape *shape : reopened->Loop())
    read << shape->GetField(QStringLiteral("Name")).AsString();
  EXPECT_EQ(read, (QStringList{QString::fromUtf8("Zürich"), QString::fromUtf8("Ålesund"), QString::fromUtf8("Kraków")}));

  QProcess ogr;
  ogr.start(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), path});
  // ogrinfo runs as a separate program, so the test needs it installed and waits up to 60 seconds
  // for it.
  ASSERT_TRUE(ogr.waitForFinished(60000)) << "ogrinfo (gdal-bin) must be installed";
  const QString text = QString::fromUtf8(ogr.readAllStandardOutput());
  EXPECT_TRUE(text.contains(QStringLiteral("Feature Count: 3"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Geometry: Point"))) << text.toStdString();
  // The file has the field name in capitals, while the layer above still found it as Name.
  EXPECT_TRUE(text.contains(QString::fromUtf8("NAME (String) = Kraków"))) << text.toStdString();
}

TEST(LayerSHPWriting, SavingEditsRewritesTheFilesAndKeepsBackups)
{
  QTemporaryDir dir;
  const QString path = copyNaturalEarthForWriting(QStringLiteral("countries"), dir);
  {
    auto layer = openShpForWriting(path);
    TGIS_Shape *aland = nullptr;
    for (TGIS_Shape *shape : layer->Loop())
      if (shape->GetField(QStringLiteral("NAME")).AsString() == QString::fromUtf8("Åland")) {
        // The editable shape belongs to the layer, so the pointer can be used after the loop is
        // left.
        aland = shape->MakeEditable();
        break;
      }
    ASSERT_NE(aland, nullptr);
    aland->SetField(QStringLiteral("NAME"), Variant(QString::fromUtf8("Åland Islands")));
    // One shape deleted and one added below leave the count at 240, as it was.
    layer->GetShape(5)->MakeEditable()->Delete();
    auto added = squareForWriting(3);
    layer->AddShape(added.get(), false);
    ASSERT_TRUE(layer->MustSave());
    layer->SaveData();
    // The save clears the edits, so the layer no longer asks to be saved.
    EXPECT_FALSE(layer->MustSave());
  }
  // A backup keeps the file's name and puts a tilde before the extension.
  for (const char *backup : {"countries.~shp", "countries.~shx", "countries.~dbf"})
    EXPECT_TRUE(QFile::exists(dir.filePath(QString::fromLatin1(backup)))) << backup;
  // The system stayed as the .prj gave it: the file stays as it was, so it needs no backup.
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("countries.~prj"))));
  EXPECT_TRUE(temporaryLeftovers(dir).isEmpty());
  auto reopened = openShpForWriting(path);
  EXPECT_EQ(shpWritingCount(*reopened), 240);
  bool renamed = false;
  for (TGIS_Shape *shape : reopened->Loop())
    renamed = renamed || shape->GetField(QStringLiteral("NAME")).AsString() == QString::fromUtf8("Åland Islands");
  EXPECT_TRUE(renamed);

  QProcess ogr;
  ogr.start(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-so"), path});
  ASSERT_TRUE(ogr.waitForFinished(60000)) << "ogrinfo (gdal-bin) must be installed";
  EXPECT_TRUE(QString::fromUtf8(ogr.readAllStandardOutput()).contains(QStringLiteral("Feature Count: 240")));
}

// Aborts a save from its progress event. The files must stay byte for byte, and the edit must
// remain so that it can be saved later.
TEST(LayerSHPWriting, AnAbortedSaveLeavesTheOldFilesAndTheEdits)
{
  QTemporaryDir dir;
  const QString path = copyNaturalEarthForWriting(QStringLiteral("countries"), dir);
  const auto before = folderBytes(dir);
  auto layer = openShpForWriting(path);
  layer->GetShape(7)->MakeEditable()->SetField(QStringLiteral("NAME"), Variant(QStringLiteral("Changed")));
  std::int32_t calls = 0;
  // Calls with a negative position are not counted, so the abort comes at the second real progress
  // call.
  layer->OnBusy = [&calls](TGIS_Object *, std::int32_t pos, std::int32_t, bool &abort) {
    if (pos >= 0 && ++calls == 2)
      abort = true; // the 102nd shape
  };
  layer->SaveData();
  // A third call would mean that the save went on after the abort.
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(layer->MustSave());
  EXPECT_EQ(folderBytes(dir), before);
}

TEST(LayerSHPWriting, MergeAppendsRecordsAndFieldsAndLeavesOutOtherKinds)
{
  QTemporaryDir dir;
  QTemporaryDir other;
  const QString path = copyNaturalEarthForWriting(QStringLiteral("disputed_borders"), dir);
  // The source is a copy in a folder of its own, so the merge reads one file while it replaces
  // another.
  const QString sourcePath = copyNaturalEarthForWriting(QStringLiteral("disputed_borders"), other);
  auto source = openShpForWriting(sourcePath);
  // The field is added to the source in memory only; the merge has to take it from the layer and
  // not from the source's table.
  source->AddField(QStringLiteral("EXTRA"), gisFieldTypeString, 8, 0);
  for (TGIS_Shape *shape : source->Loop())
    shape->MakeEditable()->SetField(QStringLiteral("EXTRA"), Variant(QStringLiteral("x")));

  auto target = openShpForWriting(path);
  target->MergeLayer(source.get(), GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false, false);
  // disputed_borders has 46 records, and merging it with its own copy gives 92.
  EXPECT_EQ(shpWritingCount(*target), 92);
  EXPECT_GE(target->FindField(QStringLiteral("EXTRA")), 0);
  std::int32_t empty = 0;
  for (TGIS_Shape *shape : target->Loop())
    empty += shape->GetField(QStringLiteral("EXTRA")).AsString().isEmpty() ? 1 : 0;
  // The 46 records already there get the new field without a value; the 46 merged ones carry x.
  EXPECT_EQ(empty, 46);

  QTemporaryDir third;
  auto countries = openShpForWriting(copyNaturalEarthForWriting(QStringLiteral("countries"), third));
  target->MergeLayer(countries.get(), GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false, false);
  // The countries are polygons and the target has type 3, lines, so not one of them is added.
  EXPECT_EQ(shpWritingCount(*target), 92);
  EXPECT_EQ(headerTypeOf(path), 3);
  EXPECT_TRUE(temporaryLeftovers(dir).isEmpty());
}

TEST(LayerSHPWriting, OpeningCompletesASwapThatACrashInterrupted)
{
  QTemporaryDir dir;
  const QString path = copyNaturalEarthForWriting(QStringLiteral("countries"), dir);
  QTemporaryDir scratch;
  const QString newPath = scratch.filePath(QStringLiteral("new.shp"));
  {
    TGIS_LayerSHP writer;
    writer.InitializeDirectWrite(newPath, {0, 0, 10, 10}, gisShapeTypePolygon, gisDimensionXY);
    for (int i = 0; i < 2; ++i) {
      auto shape = squareForWriting(i);
      writer.WriteShapeDirect(shape.get());
    }
    writer.FinalizeDirectWrite();
  }
  // The state between the renames: the main file already new, the index and table still old with
  // their new versions waiting under the temporary names, and the marker there.
  QFile::remove(path);
  QFile::copy(newPath, path);
  for (const char *ext : {"shx", "dbf"}) {
    QFile::copy(scratch.filePath(QStringLiteral("new.") + ext),
                GisTildeTmpFileName(dir.filePath(QStringLiteral("countries.") + ext)));
  }
  // The marker's name is made from the full path of the main file. It is written empty, so its
  // presence alone tells the opening to finish the swap.
  QFile marker(GisShapefileSwapMarker(GisExpandFileName(path)));
  ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
  marker.close();

  auto reopened = openShpForWriting(path);
  // The new file has 2 shapes and the old one 240, so a count of 2 needs the new index to go with
  // the new main file.
  EXPECT_EQ(shpWritingCount(*reopened), 2);
  EXPECT_EQ(shpWritingBytes(dir.filePath(QStringLiteral("countries.dbf"))),
            shpWritingBytes(scratch.filePath(QStringLiteral("new.dbf"))));
  EXPECT_TRUE(temporaryLeftovers(dir).isEmpty());
}

TEST(LayerSHPWriting, AFailedRenameBringsBackTheFilesAlreadySwapped)
{
  QTemporaryDir dir;
  // The swap follows this order: the main file and the index are renamed before the table fails.
  const QStringList names{dir.filePath(QStringLiteral("a.shp")), dir.filePath(QStringLiteral("a.shx")),
                          dir.filePath(QStringLiteral("a.dbf"))};
  for (int i = 0; i < 2; ++i) {
    QFile old(names[i]);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  // A folder under the table's name refuses the rename of a file over it.
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("a.dbf/inside")));
  for (const QString &name : names) {
    // The stream is destroyed at the end of each round, which writes its text out before the swap
    // begins.
    QFile fresh(GisTildeTmpFileName(name));
    ASSERT_TRUE(fresh.open(QIODevice::WriteOnly));
    fresh.write("new");
  }
  try {
    GisSwapInTemporaryFiles(names[0], names);
    FAIL() << "the swap over a folder succeeded";
  } catch (const EGIS_Exception &e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("0032"))) << e.what();
    // The error names the file whose rename failed, here the table.
    EXPECT_EQ(e.RefString, names[2]);
  }
  // Both files had already been replaced by the new ones, so the old content shows that they were
  // put back.
  EXPECT_EQ(shpWritingBytes(names[0]), "old");
  EXPECT_EQ(shpWritingBytes(names[1]), "old");
  EXPECT_TRUE(temporaryLeftovers(dir).isEmpty());
}

TEST(LayerSHPWriting, AFullDiskLeavesTheOldFilesAndTheEdits)
{
  QTemporaryDir dir;
  const QString path = copyNaturalEarthForWriting(QStringLiteral("countries"), dir);
  const auto before = folderBytes(dir);
  auto layer = openShpForWriting(path);
  layer->GetShape(7)->MakeEditable()->SetField(QStringLiteral("NAME"), Variant(QStringLiteral("Changed")));

  // A size limit stands in for a full disk: writes past it fail instead of stopping the process.
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default this signal ends the process at the limit; ignored, it lets the write return an
  // error that the layer can report.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = old;
  // 1 << 20 is 1,048,576 bytes for each file. Only the soft limit is lowered, so the process may
  // raise it again afterwards.
  limited.rlim_cur = 1 << 20;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  QString error;
  try {
    layer->SaveData();
  } catch (const Exception &e) {
    error = QString::fromUtf8(e.what());
  }
  // The limit and the handler hold for the whole process, so both are put back before the checks
  // and before other tests write files.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(error.isEmpty()) << "the save past the limit reported success";
  EXPECT_TRUE(layer->MustSave());
  EXPECT_EQ(folderBytes(dir), before);
}

// POPULATIONS has eleven characters: with the option empty it is stored as POPULATION, and with
// the option at 0 it is stored whole.
TEST(LayerSHPWriting, FieldNamesAreCutToTenCharactersUnlessTheSafeNameOptionIsOff)
{
  struct NameCase
  {
    const char *option;
    const char *stored;
  };
  for (const NameCase &c : {NameCase{"", "POPULATION"}, NameCase{"0", "POPULATIONS"}}) {
    GisGlobalOptions().SetValues(QStringLiteral("TGIS_LayerSHP.SafeFieldName"), QString::fromLatin1(c.option));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("named.shp"));
    {
      TGIS_LayerSHP layer;
      layer.AddField(QStringLiteral("POPULATIONS"), gisFieldTypeNumber, 8, 0);
      layer.Build(path, {0, 0, 1, 1}, gisShapeTypePoint, gisDimensionXY);
    }
    // The option is global, so it is cleared again for other tests; the layer opened next shows
    // the name as the file has it.
    GisGlobalOptions().SetValues(QStringLiteral("TGIS_LayerSHP.SafeFieldName"), QString());
    auto reopened = openShpForWriting(path);
    EXPECT_GE(reopened->FindField(QString::fromLatin1(c.stored)), 0) << c.option;
    EXPECT_EQ(reopened->Fields().size(), 1u) << c.option;
  }
}

TEST(LayerSHPWriting, AnExportFromALayerSearchedByRTreeWritesTheTargetsRTree)
{
  QTemporaryDir dir;
  QTemporaryDir out;
  auto source = openShpForWriting(copyNaturalEarthForWriting(QStringLiteral("countries"), dir));
  // The source's use of an index is what makes the export write one for the target.
  source->SetUseRTree(true);
  ASSERT_TRUE(source->UseRTree());
  const QString path = out.filePath(QStringLiteral("indexed.shp"));
  {
    TGIS_LayerSHP target;
    target.SetPath(path);
    target.ImportLayer(source.get(), GisWholeWorldExtent(), gisShapeTypeUnknown, QString(), false);
  }
  const QString rtreePath = path + QStringLiteral(".rtree");
  ASSERT_TRUE(QFile::exists(rtreePath));
  EXPECT_TRUE(temporaryLeftovers(out).isEmpty());
  {
    TGIS_RTree index(rtreePath);
    EXPECT_TRUE(index.IsCommited());
    // One entry for each of the 240 exported records.
    EXPECT_EQ(index.Header().ItemCount, 240);
  }

  // The index finds what a search through every record finds.
  const TGIS_Extent europe{-10, 35, 30, 60};
  auto indexed = openShpForWriting(path);
  // The new layer finds the .rtree beside the main file and uses it without being told to.
  ASSERT_TRUE(indexed->UseRTree());
  QList<std::int32_t> byIndex;
  for (TGIS_Shape *shape : indexed->Loop(europe))
    byIndex << shape->Uid();
  auto plain = openShpForWriting(path);
  plain->SetUseRTree(false);
  QList<std::int32_t> byRecords;
  for (TGIS_Shape *shape : plain->Loop(europe))
    byRecords << shape->Uid();
  // The index gives shapes in the order of its tree, while the scan gives them by rising uid, so
  // both lists are sorted before they are compared.
  std::sort(byIndex.begin(), byIndex.end());
  // Two empty lists would be equal too, so the box must really find a good number of shapes.
  EXPECT_GT(byRecords.size(), 20);
  EXPECT_EQ(byIndex, byRecords);

  // A save of the indexed layer into itself keeps an index and backs the old one up.
  indexed->GetShape(4)->MakeEditable()->Delete();
  indexed->SaveData();
  EXPECT_TRUE(QFile::exists(out.filePath(QStringLiteral("indexed.shp.~rtree"))));
  TGIS_RTree saved(rtreePath);
  // The index is written anew with the save: 240 entries less the deleted shape.
  EXPECT_EQ(saved.Header().ItemCount, 239);
}
