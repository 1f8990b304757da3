#include "gis/core/GisException.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/core/GisVariant.h"
#include "gis/storage/GisLayerSHP.h"
#include "gis/storage/GisShapefileSwap.h"
#include "gis/vector/GisShape.h"
#include "gis/vector/GisShapeArc.h"
#include "platform/system/FaultInjection.h"
#include "tests/support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

#include <sys/fsuid.h>
#include <sys/wait.h>
#include <unistd.h>

// A shapefile save that fails (every write, rename and sync of it made to fail in turn), meets a
// side file it cannot replace, or follows a crash: the files are the old ones or the new ones,
// whole, and the layer in memory agrees with them.

namespace {

const QString saveFaultsDataDir = QStringLiteral(CARTEVA_TEST_FIXTURES "/../../data/naturalearth/");
const QStringList saveFaultsExtensions{"shp", "shx", "dbf", "prj", "cpg"};

QByteArray saveFaultsBytes(const QString &path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

QString copyBordersForFaults(const QTemporaryDir &dir)
{
  for (const QString &extension : saveFaultsExtensions) {
    const QString target = dir.filePath(QStringLiteral("disputed_borders.") + extension);
    QFile::copy(saveFaultsDataDir + QStringLiteral("disputed_borders.") + extension, target);
    QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  }
  return dir.filePath(QStringLiteral("disputed_borders.shp"));
}

// The files a save replaces, the table without its date of last update.
std::map<QString, QByteArray> bordersFileSet(const QString &shpPath)
{
  std::map<QString, QByteArray> files;
  for (const QString &extension : saveFaultsExtensions) {
    QByteArray bytes = saveFaultsBytes(GisPathWithoutExt(shpPath) + '.' + extension);
    if (extension == u"dbf" && bytes.size() > 4)
      bytes.replace(1, 3, QByteArray(3, '\0'));
    files[extension] = bytes;
  }
  return files;
}

QStringList saveFaultsLeftovers(const QString &shpPath)
{
  return QDir(QFileInfo(shpPath).absolutePath())
      .entryList({QStringLiteral("*~tmp"), QStringLiteral("*~swap"), QStringLiteral("*~unswap")},
                 QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
}

// What a reader of the layer sees, shape by shape in order, without the uids (a save numbers
// the records afresh): the point count, the box and the values.
std::string layerContent(TGIS_LayerSHP &layer)
{
  QStringList content;
  for (TGIS_Shape *shape : layer.Loop()) {
    const TGIS_Extent box = shape->Extent();
    QString line = QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(shape->GetNumPoints())
                       .arg(box.XMin, 0, 'g', 15)
                       .arg(box.YMin, 0, 'g', 15)
                       .arg(box.XMax, 0, 'g', 15)
                       .arg(box.YMax, 0, 'g', 15);
    for (const auto &field : layer.Fields())
      if (!field->Deleted())
        line += '|' + field->NewName().toUpper() + '=' + GisVarToString(shape->GetField(field->NewName()));
    content << line;
  }
  return content.join('\n').toStdString();
}

std::string diskContent(const QString &path)
{
  TGIS_LayerSHP layer;
  layer.SetPath(path);
  layer.Open();
  return layerContent(layer);
}

std::unique_ptr<TGIS_LayerSHP> openBordersForFaults(const QString &path)
{
  auto layer = std::make_unique<TGIS_LayerSHP>();
  layer->SetPath(path);
  layer->Open();
  return layer;
}

struct SaveFaultEdit
{
  const char *Name;
  void (*Apply)(TGIS_LayerSHP &layer);
};

const SaveFaultEdit saveFaultEdits[] = {
    {"delete", [](TGIS_LayerSHP &layer) { layer.GetShape(2)->MakeEditable()->Delete(); }},
    {"add",
     [](TGIS_LayerSHP &layer) {
       TGIS_ShapeArc line(gisDimensionXY);
       line.AddPart();
       line.AddPoint3D({10, 10, 0, 0});
       line.AddPoint3D({11, 12, 0, 0});
       layer.AddShape(&line, false)->SetField(QStringLiteral("name"), Variant(QStringLiteral("Added")));
     }},
    {"change an attribute",
     [](TGIS_LayerSHP &layer) {
       layer.GetShape(3)->MakeEditable()->SetField(QStringLiteral("name"), Variant(QStringLiteral("Changed")));
     }},
    {"add a field",
     [](TGIS_LayerSHP &layer) {
       layer.AddField(QStringLiteral("FAULTS"), gisFieldTypeNumber, 6, 0);
       layer.GetShape(1)->MakeEditable()->SetField(QStringLiteral("FAULTS"), Variant(std::int32_t(42)));
     }},
};

struct SaveFaultKind
{
  const char *Name;
  TFaultKind Kind;
};

const SaveFaultKind saveFaultKinds[] = {
    {"write", TFaultKind::Write}, {"rename", TFaultKind::Rename}, {"sync", TFaultKind::Sync},
    {"close", TFaultKind::Close}};

// Saves and tells the error, empty when the save succeeded.
QString saveReportingError(TGIS_LayerSHP &layer)
{
  try {
    layer.SaveData();
  } catch (const Exception &e) {
    return e.Message().isEmpty() ? QStringLiteral("(an error without text)") : e.Message();
  }
  return QString();
}

} // namespace

TEST(ShapefileSaveFaults, EveryFailedStepLeavesTheOldOrTheNewFilesWholeAndTheLayerAgreeing)
{
  for (const SaveFaultEdit &edit : saveFaultEdits) {
    SCOPED_TRACE(edit.Name);
    QTemporaryDir reference;
    const QString referencePath = copyBordersForFaults(reference);
    const auto oldFiles = bordersFileSet(referencePath);
    {
      auto layer = openBordersForFaults(referencePath);
      edit.Apply(*layer);
      ASSERT_TRUE(saveReportingError(*layer).isEmpty());
    }
    const auto newFiles = bordersFileSet(referencePath);
    const std::string newContent = diskContent(referencePath);
    ASSERT_NE(oldFiles, newFiles);

    for (const SaveFaultKind &kind : saveFaultKinds) {
      int strikes = 0;
      for (int nth = 1; nth < 500; ++nth) {
        SCOPED_TRACE(testing::Message() << kind.Name << " " << nth);
        QTemporaryDir dir;
        const QString path = copyBordersForFaults(dir);
        auto layer = openBordersForFaults(path);
        edit.Apply(*layer);
        QString error;
        bool struck = false;
        {
          TArmedFault fault(kind.Kind, nth);
          error = saveReportingError(*layer);
          struck = FaultStruck();
        }
        if (!struck) {
          EXPECT_TRUE(error.isEmpty()) << error.toStdString();
          EXPECT_EQ(bordersFileSet(path), newFiles);
          break;
        }
        ++strikes;
        const auto files = bordersFileSet(path);
        const bool old = files == oldFiles;
        QStringList changed;
        for (const auto &[extension, bytes] : files)
          if (bytes != oldFiles.at(extension))
            changed << extension;
        ASSERT_TRUE(old || files == newFiles) << "a mix of old and new files: new " << changed.join(' ').toStdString()
                                              << "; " << error.toStdString();
        EXPECT_TRUE(saveFaultsLeftovers(path).isEmpty()) << saveFaultsLeftovers(path).join(' ').toStdString();
        // Old files: the save said so and the layer keeps its edits; new ones: the layer reads them.
        EXPECT_EQ(!error.isEmpty(), old) << error.toStdString();
        EXPECT_EQ(layer->MustSave(), old);
        EXPECT_EQ(layerContent(*layer), old ? newContent : diskContent(path));
        // The next save writes what the edits make, once.
        EXPECT_TRUE(saveReportingError(*layer).isEmpty());
        EXPECT_EQ(bordersFileSet(path), newFiles);
        if (HasFailure())
          return; // the first failing step tells enough
      }
      EXPECT_GT(strikes, 0) << kind.Name << ": no step of the save answered the fault";
    }
  }
}

TEST(ShapefileSaveFaults, AFolderAtTheCodePageFileFailsTheSaveAndTheNextSaveDeletesOnlyTheEditedShape)
{
  QTemporaryDir reference;
  const QString referencePath = copyBordersForFaults(reference);
  {
    auto layer = openBordersForFaults(referencePath);
    layer->GetShape(2)->MakeEditable()->Delete();
    layer->SaveData();
  }
  const std::string expected = diskContent(referencePath);

  QTemporaryDir dir;
  const QString path = copyBordersForFaults(dir);
  const QString cpg = dir.filePath(QStringLiteral("disputed_borders.cpg"));
  const QByteArray oldShp = saveFaultsBytes(path);
  ASSERT_TRUE(QFile::remove(cpg));
  ASSERT_TRUE(QDir().mkpath(cpg + QStringLiteral("/inside")));
  auto layer = openBordersForFaults(path);
  layer->SetCodePage(65001);
  layer->GetShape(2)->MakeEditable()->Delete();

  const QString error = saveReportingError(*layer);
  EXPECT_TRUE(error.contains(cpg)) << error.toStdString();
  EXPECT_TRUE(layer->MustSave());
  EXPECT_EQ(saveFaultsBytes(path), oldShp);
  EXPECT_TRUE(QFileInfo(cpg).isDir());
  EXPECT_TRUE(saveFaultsLeftovers(path).isEmpty()) << saveFaultsLeftovers(path).join(' ').toStdString();

  ASSERT_TRUE(QDir(cpg).removeRecursively());
  EXPECT_TRUE(saveReportingError(*layer).isEmpty());
  EXPECT_EQ(diskContent(path), expected);
  EXPECT_EQ(layerContent(*layer), expected);
  // The backups hold the files as they were before the save that succeeded.
  EXPECT_EQ(saveFaultsBytes(dir.filePath(QStringLiteral("disputed_borders.~shp"))), oldShp);
}

TEST(ShapefileSaveFaults, AStaleMarkerNeverPutsTheTemporaryFilesOfACrashedWriteInPlace)
{
  QTemporaryDir dir;
  const QString path = copyBordersForFaults(dir);
  const auto oldFiles = bordersFileSet(path);
  const std::string oldContent = diskContent(path);
  // Left by a swap that crashed after its last rename, before the marker went.
  {
    QFile marker(GisShapefileSwapMarker(path));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
  }
  // A write into the never opened target, crashed while its temporary files were written.
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    try {
      TGIS_LayerSHP layer;
      layer.InitializeDirectWrite(path, {0, 0, 10, 10}, gisShapeTypeArc, gisDimensionXY);
      TGIS_ShapeArc line(gisDimensionXY);
      line.AddPart();
      line.AddPoint3D({1, 1, 0, 0});
      line.AddPoint3D({2, 2, 0, 0});
      layer.WriteShapeDirect(&line);
    } catch (...) {
      ::_exit(1);
    }
    ::_exit(0); // as a crash: nothing is finished or cleaned up
  }
  int status = 0;
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  EXPECT_EQ(diskContent(path), oldContent);
  EXPECT_EQ(bordersFileSet(path), oldFiles);
}

TEST(ShapefileSaveFaults, AFailedSwapOnAFullDiskPutsTheOldFilesBackByRenaming)
{
  QTemporaryDir dir;
  const QStringList names{dir.filePath(QStringLiteral("a.shp")), dir.filePath(QStringLiteral("a.shx")),
                          dir.filePath(QStringLiteral("a.dbf"))};
  const QByteArray oldBytes(8192, 'o');
  for (const QString &name : names) {
    QFile old(name);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(oldBytes);
    QFile fresh(GisTildeTmpFileName(name));
    ASSERT_TRUE(fresh.open(QIODevice::WriteOnly));
    fresh.write(QByteArray(8192, 'n'));
  }
  {
    // No file may grow past 1 kB: nothing of the old files can be copied.
    TFileSizeLimit fullDisk(1024);
    TArmedFault fault(TFaultKind::Rename, 7); // three links, the marker, two renames: the third fails
    EXPECT_THROW(GisSwapInTemporaryFiles(names[0], names), EGIS_Exception);
    EXPECT_TRUE(FaultStruck());
  }
  for (const QString &name : names)
    EXPECT_EQ(saveFaultsBytes(name), oldBytes) << name.toStdString();
  EXPECT_FALSE(QFile::exists(GisShapefileSwapMarker(names[0])));
  EXPECT_FALSE(QFile::exists(GisShapefileRestoreMarker(names[0])));
}

TEST(ShapefileSaveFaults, AnInterruptedRestoreIsFinishedOnTheNextOpeningAndOnlyOnce)
{
  QTemporaryDir dir;
  const QStringList names{dir.filePath(QStringLiteral("a.shp")), dir.filePath(QStringLiteral("a.shx")),
                          dir.filePath(QStringLiteral("a.dbf")), dir.filePath(QStringLiteral("a.cpg"))};
  auto write = [](const QString &name, const QByteArray &bytes) {
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  };
  // A restore stopped half way: the main file already back, the index file still new, the table
  // never renamed; the code page file had no old version.
  write(names[0], "old shp");
  write(GisBackupFileName(names[1]), "old shx");
  write(names[1], "new shx");
  write(names[2], "old dbf");
  ASSERT_EQ(::link(QFile::encodeName(names[2]).constData(), QFile::encodeName(GisBackupFileName(names[2])).constData()), 0);
  write(GisTildeTmpFileName(names[2]), "new dbf");
  write(names[3], "new cpg");

  // The second time, as after a crash right before the restore marker went.
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    write(GisShapefileRestoreMarker(names[0]), names[3].toUtf8());
    EXPECT_EQ(GisCompleteInterruptedSwap(names[0], names), TGIS_InterruptedSwap::Restored);
    EXPECT_EQ(saveFaultsBytes(names[0]), "old shp");
    EXPECT_EQ(saveFaultsBytes(names[1]), "old shx");
    EXPECT_EQ(saveFaultsBytes(names[2]), "old dbf");
    EXPECT_FALSE(QFile::exists(names[3]));
    EXPECT_FALSE(QFile::exists(GisTildeTmpFileName(names[2])));
    EXPECT_FALSE(QFile::exists(GisShapefileRestoreMarker(names[0])));
  }
}

namespace {

// What a save of an edited layer said, run in a child process that, when asked, saves as a user
// without rights of its own (the superuser's rights would pass any folder's permissions).
struct BadInputSave
{
  bool Ended = false;
  bool KeptEdits = false;
  std::string Error;
};

BadInputSave saveInChild(const QString &path, bool withoutRights)
{
  int channel[2];
  if (::pipe(channel) != 0)
    return {};
  const pid_t child = fork();
  if (child == 0) {
    ::close(channel[0]);
    QByteArray report = "crashed";
    try {
      auto layer = openBordersForFaults(path);
      layer->GetShape(2)->MakeEditable()->Delete();
      if (withoutRights)
        ::setfsuid(65534);
      const QString error = saveReportingError(*layer);
      report = (layer->MustSave() ? "K" : "-") + error.toUtf8();
    } catch (const Exception &e) {
      report = "-opening failed: " + e.Message().toUtf8();
    }
    if (::write(channel[1], report.constData(), std::size_t(report.size())) < 0)
      ::_exit(2);
    ::_exit(0);
  }
  ::close(channel[1]);
  QByteArray report;
  char buffer[512];
  for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
    report.append(buffer, got);
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  BadInputSave save;
  save.Ended = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !report.isEmpty();
  save.KeptEdits = report.startsWith('K');
  save.Error = report.mid(1).toStdString();
  return save;
}

struct BadInputCase
{
  const char *Name;
  // Spoils the folder of a copy of the borders; gives the file the error is to name.
  QString (*Spoil)(const QTemporaryDir &dir);
  bool WithoutRights;
  // The largest file the save may make; 0 for no limit.
  rlim_t FileSizeLimit;
};

QString folderAt(const QTemporaryDir &dir, const char *name)
{
  const QString path = dir.filePath(QString::fromLatin1(name));
  QFile::remove(path);
  QDir().mkpath(path + QStringLiteral("/inside"));
  return path;
}

const BadInputCase badInputCases[] = {
    {"a read-only folder",
     [](const QTemporaryDir &dir) {
       QFile(dir.path()).setPermissions(QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
       return dir.filePath(QStringLiteral("disputed_borders.shp"));
     },
     true, 0},
    {"a full disk", [](const QTemporaryDir &dir) { return dir.filePath(QStringLiteral("disputed_borders.shp~tmp")); },
     false, 16384},
    // Found before anything is written: the layer cannot be saved.
    {"a folder at a temporary name",
     [](const QTemporaryDir &dir) {
       folderAt(dir, "disputed_borders.dbf~tmp");
       return dir.filePath(QStringLiteral("disputed_borders.shp"));
     },
     false, 0},
    {"a folder at the code page file", [](const QTemporaryDir &dir) { return folderAt(dir, "disputed_borders.cpg"); },
     false, 0},
    {"a folder at the table's backup",
     [](const QTemporaryDir &dir) {
       folderAt(dir, "disputed_borders.~dbf");
       return dir.filePath(QStringLiteral("disputed_borders.shp"));
     },
     false, 0},
};

} // namespace

TEST(ShapefileSaveFaults, BadInputFailsTheSaveNamingTheFileAndLeavesTheOldData)
{
  for (const BadInputCase &c : badInputCases) {
    SCOPED_TRACE(c.Name);
    QTemporaryDir dir;
    const QString path = copyBordersForFaults(dir);
    const QString named = c.Spoil(dir);
    const auto before = bordersFileSet(path);
    BadInputSave save;
    {
      std::unique_ptr<TFileSizeLimit> fullDisk;
      if (c.FileSizeLimit > 0)
        fullDisk = std::make_unique<TFileSizeLimit>(c.FileSizeLimit);
      save = saveInChild(path, c.WithoutRights);
    }
    QFile(dir.path()).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(save.Ended) << save.Error;
    EXPECT_NE(save.Error.find(named.toStdString()), std::string::npos) << save.Error;
    EXPECT_TRUE(save.KeptEdits);
    EXPECT_EQ(bordersFileSet(path), before);
    // Temporary files this save made are gone (a folder that was in the way stays).
    for (const QString &left : saveFaultsLeftovers(path))
      EXPECT_TRUE(QFileInfo(dir.filePath(left)).isDir()) << left.toStdString();
  }
}

// A save searched through an R-tree writes four files through streams; a close that loses the
// bytes of any of them (a network file system refusing a cached write tells it only there) fails
// the save, naming the layer's file, and the old files and index stay.
TEST(ShapefileSaveFaults, ACloseThatLosesAFileOfAnIndexedSaveLeavesTheOldFilesAndIndex)
{
  int strikes = 0;
  for (int nth = 1; nth < 50; ++nth) {
    SCOPED_TRACE(testing::Message() << "close " << nth);
    QTemporaryDir dir;
    const QString path = copyBordersForFaults(dir);
    QString indexPath;
    {
      auto layer = openBordersForFaults(path);
      layer->SetUseRTree(true);
      indexPath = GisExpandFileName(layer->GetPathRTree());
      saveFaultEdits[0].Apply(*layer);
      ASSERT_TRUE(saveReportingError(*layer).isEmpty());
    }
    auto oldFiles = bordersFileSet(path);
    oldFiles[QStringLiteral("rtree")] = saveFaultsBytes(indexPath);
    ASSERT_NE(oldFiles[QStringLiteral("rtree")], QByteArray("(missing)"));
    auto layer = openBordersForFaults(path);
    ASSERT_TRUE(layer->UseRTree());
    saveFaultEdits[2].Apply(*layer);
    QString error;
    bool struck = false;
    {
      TArmedFault fault(TFaultKind::Close, nth);
      error = saveReportingError(*layer);
      struck = FaultStruck();
    }
    if (!struck) {
      EXPECT_TRUE(error.isEmpty()) << error.toStdString();
      break;
    }
    ++strikes;
    auto files = bordersFileSet(path);
    files[QStringLiteral("rtree")] = saveFaultsBytes(indexPath);
    EXPECT_TRUE(error.contains(QStringLiteral("disputed_borders"))) << error.toStdString();
    EXPECT_TRUE(files == oldFiles) << error.toStdString();
    EXPECT_TRUE(layer->MustSave());
    if (HasFailure())
      return;
  }
  EXPECT_GE(strikes, 4);
}

namespace {

// Spoils the main file once the swap has renamed the table over its name, as a file system that
// lost the new file's bytes after the switch would: the new files are in place but unreadable.
QString spoiledMainFile;

void SpoilMainFileAfterTheTable(TGIS_ShapefileSwapStep step, const QString &name)
{
  if (step != TGIS_ShapefileSwapStep::Renamed || !name.endsWith(QStringLiteral(".dbf")))
    return;
  QFile file(spoiledMainFile);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    file.write("not a shapefile");
}

} // namespace

// New files the layer cannot open again are no successful save: the save raises, naming the file.
TEST(ShapefileSaveFaults, NewFilesThatCannotBeOpenedAgainFailTheSave)
{
  QTemporaryDir dir;
  const QString path = copyBordersForFaults(dir);
  auto layer = openBordersForFaults(path);
  saveFaultEdits[0].Apply(*layer);
  spoiledMainFile = path;
  GisSetShapefileSwapObserver(SpoilMainFileAfterTheTable);
  const QString error = saveReportingError(*layer);
  GisSetShapefileSwapObserver(nullptr);
  EXPECT_TRUE(error.contains(QStringLiteral("disputed_borders.shp"))) << error.toStdString();
}
