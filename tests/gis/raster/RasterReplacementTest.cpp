#include "tests/support/FailureMessage.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/RasterExportRuns.h"

#include "gis/core/GisException.h"
#include "gis/core/GisFileReplacement.h"
#include "gis/cs/GisCsUnknown.h"
#include "platform/rtl/Exception.h"
#include "platform/system/FaultInjection.h"

#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

// A raster export replaces the target and its side files all at once or not at all.

namespace {

constexpr int MaxFaultPoints = 200;

struct TVersions
{
  QMap<QString, QByteArray> Old;
  QMap<QString, QByteArray> New;
};

// The folder after writing version 1, and after writing version 2 over it.
TVersions VersionsOf(const TRasterWriterKind &_kind)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QString::fromLatin1(_kind.FileName));
  TVersions versions;
  RunRasterExport(_kind, path, 1);
  versions.Old = FolderSnapshot(dir.path());
  RunRasterExport(_kind, path, 2);
  versions.New = FolderSnapshot(dir.path());
  return versions;
}

} // namespace

// Every write, sync, close, rename and link refused, and every rename and link carried out but answered
// as failed (a network file system retrying what its server had done).
TEST(RasterReplacement, EveryInjectedFailureLeavesTheOldFilesOrTheNewOnes)
{
  struct TFault
  {
    TFaultKind Kind;
    TFaultOutcome Outcome;
  };
  const TFault faults[] = {{TFaultKind::Write, TFaultOutcome::NotDone},
                           {TFaultKind::Sync, TFaultOutcome::NotDone},
                           {TFaultKind::Close, TFaultOutcome::NotDone},
                           {TFaultKind::Rename, TFaultOutcome::NotDone},
                           {TFaultKind::Rename, TFaultOutcome::Done}};
  for (const TRasterWriterKind &kind : RasterWriterKinds()) {
    const TVersions versions = VersionsOf(kind);
    ASSERT_NE(versions.Old, versions.New) << kind.Name;
    for (const TFault &fault : faults) {
      int nth = 1;
      for (; nth <= MaxFaultPoints; ++nth) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QString::fromLatin1(kind.FileName));
        RunRasterExport(kind, path, 1);
        QString failure;
        bool struck = false;
        {
          const TArmedFault armed(fault.Kind, nth, fault.Outcome);
          failure = FailureMessageOf([&] { RunRasterExport(kind, path, 2); });
          struck = FaultStruck();
        }
        const QMap<QString, QByteArray> after = FolderSnapshot(dir.path());
        const std::string where = std::string(kind.Name) + " fault " + std::to_string(int(fault.Kind)) +
                                  (fault.Outcome == TFaultOutcome::Done ? " done" : "") + " at " +
                                  std::to_string(nth) + ": " + failure.toStdString();
        if (failure.isEmpty()) {
          EXPECT_EQ(after, versions.New) << where;
        } else {
          EXPECT_EQ(after, versions.Old) << where;
          // A failure names the file the user knows, not the temporary one written in its place.
          EXPECT_FALSE(failure.contains(u'~')) << where;
        }
        if (!struck)
          break;
      }
      EXPECT_LT(nth, MaxFaultPoints) << kind.Name;
    }
  }
}

TEST(RasterReplacement, ACancelLeavesTheOldFiles)
{
  for (const TRasterWriterKind &kind : RasterWriterKinds())
    for (const TRasterRunEnd end : {TRasterRunEnd::CancelBeforeFinish, TRasterRunEnd::CancelAfterFinish}) {
      QTemporaryDir dir;
      const QString path = dir.filePath(QString::fromLatin1(kind.FileName));
      RunRasterExport(kind, path, 1);
      const QMap<QString, QByteArray> before = FolderSnapshot(dir.path());
      RunRasterExport(kind, path, 2, end);
      EXPECT_EQ(FolderSnapshot(dir.path()), before) << kind.Name << " " << int(end);
    }
}

TEST(RasterReplacement, AFullDiskLeavesTheOldFilesAndNamesTheFile)
{
  for (const TRasterWriterKind &kind : RasterWriterKinds()) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(kind.FileName));
    RunRasterExport(kind, path, 1);
    const QMap<QString, QByteArray> before = FolderSnapshot(dir.path());
    QString failure;
    {
      const TFileSizeLimit limit(8);
      failure = FailureMessageOf([&] { RunRasterExport(kind, path, 2); });
    }
    EXPECT_FALSE(failure.isEmpty()) << kind.Name;
    // The file the user asked for (or one of its side files), not the temporary one written in its
    // place, and the system's reason.
    EXPECT_TRUE(failure.contains(QStringLiteral("map."))) << kind.Name << ": " << failure.toStdString();
    EXPECT_FALSE(failure.contains(u'~')) << kind.Name << ": " << failure.toStdString();
    EXPECT_TRUE(failure.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << kind.Name << ": " << failure.toStdString();
    EXPECT_EQ(FolderSnapshot(dir.path()), before) << kind.Name;
  }
}

// A folder where a side file belongs cannot be replaced by a file: the export fails naming it
// and nothing changes.
TEST(RasterReplacement, AFolderInPlaceOfASideFileLeavesTheOldFiles)
{
  for (const TRasterWriterKind &kind : RasterWriterKinds()) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(kind.FileName));
    RunRasterExport(kind, path, 1);
    const QString side = path + QStringLiteral(".prj");
    ASSERT_TRUE(QFile::remove(side)) << kind.Name;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QFileInfo(side).fileName())) << kind.Name;
    const QMap<QString, QByteArray> before = FolderSnapshot(dir.path());
    const QString failure = FailureMessageOf([&] { RunRasterExport(kind, path, 2); });
    EXPECT_TRUE(failure.contains(QFileInfo(side).fileName())) << kind.Name << ": " << failure.toStdString();
    EXPECT_EQ(FolderSnapshot(dir.path()), before) << kind.Name;
  }
}

TEST(RasterReplacement, NoProjectionFileForTheUnknownSystem)
{
  for (const TRasterWriterKind &kind : RasterWriterKinds()) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(kind.FileName));
    std::unique_ptr<TGIS_FilePixel> writer =
        kind.Make(path, GisMakeExtent(0, 0, 4, 2), 4, 2, GisCSUnknownCoordinateSystemInstance());
    writer->FinalizeWrite();
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".prj"))) << kind.Name;
    EXPECT_TRUE(QFile::exists(path)) << kind.Name;
  }
}

TEST(RasterReplacement, AGridValueThatFitsNoCellNamesTheFile)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("wide.grd"));
  TGIS_FileGRD writer(path, GisMakeExtent(0, 0, 2, 1), 2, 1, 90, 0, 300, nullptr);
  const QString failure =
      FailureMessageOf([&] { writer.WriteGrid(0, 0, TGIS_GridArray(1, TGIS_SingleArray{1.0f, 1e9f})); });
  EXPECT_TRUE(failure.contains(QStringLiteral("\"") + QDir::toNativeSeparators(path) + QStringLiteral("\"")) ||
              failure.contains(QStringLiteral("wide.grd\"")))
      << failure.toStdString();
  EXPECT_TRUE(failure.contains(QStringLiteral("1000000000"))) << failure.toStdString();
}

// A re-export without a coordinate system takes the projection files of the export before it
// along, so that none of them places the new raster; a "<name>.prj" of someone else's stays.
TEST(RasterReplacement, AReExportWithoutASystemTakesTheOldProjectionFilesAlong)
{
  for (const TRasterWriterKind &kind : RasterWriterKinds()) {
    for (const bool foreignShared : {false, true}) {
      SCOPED_TRACE(std::string(kind.Name) + (foreignShared ? " beside a foreign .prj" : ""));
      QTemporaryDir dir;
      const QString path = dir.filePath(QString::fromLatin1(kind.FileName));
      const QString shared = dir.filePath(QStringLiteral("map.prj"));
      if (foreignShared) {
        QFile foreign(shared);
        ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
        foreign.write("the shapefile's own system");
      }
      RunRasterExport(kind, path, 1);
      ASSERT_TRUE(QFile::exists(path + QStringLiteral(".prj")));
      std::unique_ptr<TGIS_FilePixel> writer = kind.Make(path, GisMakeExtent(0, 0, 4, 2), 4, 2, nullptr);
      writer->FinalizeWrite();
      writer.reset();
      QStringList expected = FolderSnapshot(dir.path()).keys();
      EXPECT_FALSE(expected.contains(QFileInfo(path).fileName() + QStringLiteral(".prj")));
      EXPECT_EQ(expected.contains(QStringLiteral("map.prj")), foreignShared);
      EXPECT_FALSE(expected.join(u' ').contains(u'~')) << expected.join(u' ').toStdString();
    }
  }
}

// Old files that a committed switch left aside (its process stopped before it cleaned up) are
// never put back: the next export of the set removes them before its own switch, so that a stop
// in that switch recovers the last committed export, not the one before it.
TEST(RasterReplacement, FilesLeftAsideByACommittedSwitchAreNeverPutBack)
{
  for (const TRasterWriterKind &kind : RasterWriterKinds()) {
    SCOPED_TRACE(kind.Name);
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(kind.FileName));
    RunRasterExport(kind, path, 1);
    const QMap<QString, QByteArray> first = FolderSnapshot(dir.path());
    RunRasterExport(kind, path, 2);
    const QMap<QString, QByteArray> second = FolderSnapshot(dir.path());
    // The first export's files as a committed switch that was stopped dead leaves them.
    for (auto file = first.begin(); file != first.end(); ++file) {
      QFile aside(GisReplacedFileName(dir.filePath(file.key())));
      ASSERT_TRUE(aside.open(QIODevice::WriteOnly));
      aside.write(file.value());
    }
    // Every switch of a third export failing at each of its renames ends with the second one.
    for (int nth = 1; nth < MaxFaultPoints; ++nth) {
      bool struck = false;
      QString failure;
      {
        const TArmedFault armed(TFaultKind::Rename, nth);
        failure = FailureMessageOf([&] { RunRasterExport(kind, path, 1); });
        struck = FaultStruck();
      }
      if (!struck)
        break;
      // Left-overs of the stopped switch that no reader takes may stay until the next one runs.
      QMap<QString, QByteArray> after = FolderSnapshot(dir.path());
      after.removeIf([](const auto &_entry) { return _entry.key().endsWith(QStringLiteral("~old")); });
      EXPECT_EQ(after, second) << nth << ": " << failure.toStdString();
    }
  }
}
