#include "gis/storage/GisShapefileSwap.h"

#include "gis/core/GisException.h"
#include "gis/core/GisLogging.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisUtilsFileNames.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

TGIS_ShapefileSwapObserver &SwapObserverSlot()
{
  static TGIS_ShapefileSwapObserver observer = nullptr;
  return observer;
}

void NotifySwapStep(TGIS_ShapefileSwapStep step, const QString &name)
{
  if (TGIS_ShapefileSwapObserver observer = SwapObserverSlot())
    observer(step, name);
}

[[noreturn]] void RaiseSwapWriteError(const QString &path, int code)
{
  throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEWRITE), path, code);
}

void SyncPathOrRaise(const QString &path, int flags)
{
  const QByteArray native = QFile::encodeName(path);
  const int fd = ::open(native.constData(), flags | O_CLOEXEC);
  if (fd < 0)
    RaiseSwapWriteError(path, errno);
  const int synced = ::fsync(fd);
  const int code = errno;
  ::close(fd);
  if (synced != 0)
    RaiseSwapWriteError(path, code);
}

void SyncFolderOf(const QString &path) { SyncPathOrRaise(QFileInfo(path).absolutePath(), O_RDONLY | O_DIRECTORY); }

bool RenameOver(const QString &from, const QString &to)
{
  return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// The backup as a second name of the current file: the current name is never empty.
void MakeBackup(const QString &name)
{
  const QString backup = GisBackupFileName(name);
  QFile::remove(backup);
  if (!QFileInfo(name).isFile())
    return;
  if (::link(QFile::encodeName(name).constData(), QFile::encodeName(backup).constData()) == 0)
    return;
  if (!QFile::copy(name, backup))
    RaiseSwapWriteError(backup, errno);
  GisSyncFileToDisk(backup);
}

} // namespace

void GisSetShapefileSwapObserver(TGIS_ShapefileSwapObserver observer) { SwapObserverSlot() = observer; }

void GisSyncFileToDisk(const QString &path) { SyncPathOrRaise(path, O_RDONLY); }

QString GisShapefileSwapMarker(const QString &shpPath) { return shpPath + QStringLiteral("~swap"); }

void GisRemoveTemporaryFiles(const QStringList &names)
{
  for (const QString &name : names)
    QFile::remove(GisTildeTmpFileName(name));
}

void GisSwapInTemporaryFiles(const QString &shpPath, const QStringList &names)
{
  try {
    for (const QString &name : names)
      GisSyncFileToDisk(GisTildeTmpFileName(name));
    NotifySwapStep(TGIS_ShapefileSwapStep::TemporariesSynced, shpPath);
    QStringList hadFile;
    for (const QString &name : names) {
      if (QFileInfo(name).isFile())
        hadFile << name;
      MakeBackup(name);
    }
    const QString marker = GisShapefileSwapMarker(shpPath);
    {
      QFile file(marker);
      if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(names.join('\n').toUtf8()) < 0)
        RaiseSwapWriteError(marker, errno);
    }
    GisSyncFileToDisk(marker);
    SyncFolderOf(shpPath);
    NotifySwapStep(TGIS_ShapefileSwapStep::BackupsMade, shpPath);

    QStringList renamed;
    for (const QString &name : names) {
      if (RenameOver(GisTildeTmpFileName(name), name)) {
        renamed << name;
        NotifySwapStep(TGIS_ShapefileSwapStep::Renamed, name);
        continue;
      }
      const int code = errno;
      // The backups are second names of the old files: put them back over what was renamed.
      for (const QString &done : renamed) {
        if (hadFile.contains(done))
          QFile::copy(GisBackupFileName(done), done + QStringLiteral("~restore")) &&
              RenameOver(done + QStringLiteral("~restore"), done);
        else
          QFile::remove(done);
      }
      QFile::remove(marker);
      RaiseSwapWriteError(name, code);
    }
    SyncFolderOf(shpPath);
    QFile::remove(marker);
  } catch (...) {
    GisRemoveTemporaryFiles(names);
    throw;
  }
}

bool GisCompleteInterruptedSwap(const QString &shpPath, const QStringList &names)
{
  const QString marker = GisShapefileSwapMarker(shpPath);
  if (!QFileInfo::exists(marker))
    return false;
  for (const QString &name : names) {
    const QString temporary = GisTildeTmpFileName(name);
    if (QFileInfo::exists(temporary) && !RenameOver(temporary, name))
      RaiseSwapWriteError(name, errno);
  }
  SyncFolderOf(shpPath);
  QFile::remove(marker);
  qCWarning(GisLog).noquote() << QStringLiteral("\"%1\": an interrupted save was completed from its temporary files")
                                     .arg(shpPath);
  return true;
}
