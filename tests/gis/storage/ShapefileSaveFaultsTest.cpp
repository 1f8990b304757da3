#include "gis/core/GisException.h"
#include "gis/core/GisUtilsFileNames.h"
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
    {"write", TFaultKind::Write}, {"rename", TFaultKind::Rename}, {"sync", TFaultKind::Sync}};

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
