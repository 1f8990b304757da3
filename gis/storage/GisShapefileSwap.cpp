#include "gis/storage/GisShapefileSwap.h"

#include "gis/core/GisException.h"
#include "gis/core/GisFileWriteError.h"
#include "gis/core/GisLogging.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisUtilsFileNames.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/FaultInjection.h"
#include "platform/system/FileSwitch.h"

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

[[noreturn]] void RaiseSwapWriteError(const QString &path, int code) { GisRaiseFileWriteError(path, code); }

// --- the file primitives of a swap, each answering the fault seam -------------------------

void SyncPathOrRaise(const QString &path, int flags)
{
  const QByteArray native = QFile::encodeName(path);
  const int fd = ::open(native.constData(), flags | O_CLOEXEC);
  if (fd < 0)
    RaiseSwapWriteError(path, errno);
  const bool injected = FaultStrikes(TFaultKind::Sync);
  const int synced = injected ? -1 : ::fsync(fd);
  const int code = injected ? EIO : errno;
  ::close(fd);
  if (synced != 0)
    RaiseSwapWriteError(path, code);
}

void SyncFolderOf(const QString &path) { SyncPathOrRaise(QFileInfo(path).absolutePath(), O_RDONLY | O_DIRECTORY); }

bool CopyAs(const QString &name, const QString &copy)
{
  if (FaultStrikes(TFaultKind::Write)) {
    errno = ENOSPC;
    return false;
  }
  return QFile::copy(name, copy);
}

// --- the steps -----------------------------------------------------------------------------

// The backup as a second name of the current file: the current name is never empty.
void MakeBackup(const QString &name)
{
  const QString backup = GisBackupFileName(name);
  if (QFileInfo::exists(backup) && !QFile::remove(backup))
    RaiseSwapWriteError(backup, errno);
  if (!QFileInfo(name).isFile())
    return;
  if (LinkFileAs(name, backup))
    return;
  if (!CopyAs(name, backup)) {
    const int code = errno;
    QFile::remove(backup);
    RaiseSwapWriteError(backup, code);
  }
  GisSyncFileToDisk(backup);
}

// The marker names the names that had no file before the swap: putting the old files back
// removes what is at those names, and nothing else, however often it is begun.
void WriteSwapMarker(const QString &marker, const QStringList &namesWithoutFile)
{
  const TAtomicFileWrite written = WriteFileAtomically(marker, namesWithoutFile.join('\n').toUtf8());
  if (!written)
    GisRaiseFileWriteError(marker, written.ErrorText, std::int32_t(written.Error));
}

void LogAfterCommit(const QString &shpPath, const QString &what, const QString &reason)
{
  qCWarning(GisLog).noquote() << QStringLiteral("\"%1\": the new files are in place, but %2: %3")
                                     .arg(shpPath, what, reason);
}

// Puts the old files back after the swap marker was made (see the header); true when all are
// back and the markers gone. Without a restore marker of its own, nothing is touched.
QStringList NamesWithoutFile(const QString &marker)
{
  QFile file(marker);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

bool RestoreOldFiles(const QString &shpPath, const QStringList &names)
{
  const QString marker = GisShapefileSwapMarker(shpPath);
  const QString restoreMarker = GisShapefileRestoreMarker(shpPath);
  if (QFileInfo::exists(marker) && !RenameFileOver(marker, restoreMarker))
    return false;
  if (!QFileInfo::exists(restoreMarker))
    return false;
  const QStringList namesWithoutFile = NamesWithoutFile(restoreMarker);
  try {
    SyncFolderOf(shpPath);
  } catch (const EGIS_Exception &) {
    // The restore marker is there; a crash before it reaches the disk completes the swap
    // instead, from the temporary files still there: whole either way.
  }
  GisRemoveTemporaryFiles(names);
  bool complete = true;
  for (const QString &name : names) {
    const QString backup = GisBackupFileName(name);
    if (namesWithoutFile.contains(name)) {
      if (QFileInfo(name).isFile())
        complete = QFile::remove(name) && complete;
    } else if (QFileInfo(backup).isFile()) {
      // A backup renamed over its name is gone; begun again, the restore leaves that name be.
      complete = RenameFileOver(backup, name) && complete;
    }
  }
  if (!complete)
    return false;
  try {
    SyncFolderOf(shpPath);
  } catch (const EGIS_Exception &) {
    return false;
  }
  return QFile::remove(restoreMarker);
}

// Renames every temporary file of the names still there over its name.
void CompleteForward(const QString &shpPath, const QStringList &names)
{
  for (const QString &name : names) {
    const QString temporary = GisTildeTmpFileName(name);
    if (QFileInfo::exists(temporary) && !RenameFileOver(temporary, name))
      RaiseSwapWriteError(name, errno);
  }
  SyncFolderOf(shpPath);
}

// After a failure once the swap marker may exist: the old files back, or else the new ones, so
// that the names hold one set. True when the new files are in place.
bool SettleFailedSwap(const QString &shpPath, const QStringList &names)
{
  if (RestoreOldFiles(shpPath, names))
    return false;
  if (QFileInfo::exists(GisShapefileRestoreMarker(shpPath)))
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEWRITE), GisShapefileRestoreMarker(shpPath), 0);
  // The marker could not be turned into the restore marker: the swap can still go forward.
  CompleteForward(shpPath, names);
  QFile::remove(GisShapefileSwapMarker(shpPath));
  return true;
}

} // namespace

void GisSetShapefileSwapObserver(TGIS_ShapefileSwapObserver observer) { SwapObserverSlot() = observer; }

void GisSyncFileToDisk(const QString &path) { SyncPathOrRaise(path, O_RDONLY); }

QString GisShapefileSwapMarker(const QString &shpPath) { return shpPath + QStringLiteral("~swap"); }

QString GisShapefileRestoreMarker(const QString &shpPath) { return shpPath + QStringLiteral("~unswap"); }

void GisRemoveTemporaryFiles(const QStringList &names)
{
  for (const QString &name : names)
    QFile::remove(GisTildeTmpFileName(name));
}

void GisSwapInTemporaryFiles(const QString &shpPath, const QStringList &names)
{
  const QString marker = GisShapefileSwapMarker(shpPath);
  try {
    for (const QString &name : names)
      GisSyncFileToDisk(GisTildeTmpFileName(name));
    NotifySwapStep(TGIS_ShapefileSwapStep::TemporariesSynced, shpPath);
    QStringList namesWithoutFile;
    for (const QString &name : names) {
      if (!QFileInfo(name).isFile())
        namesWithoutFile << name;
      MakeBackup(name);
    }
    SyncFolderOf(shpPath);
    // Written whole or not at all: a failure leaves no marker.
    WriteSwapMarker(marker, namesWithoutFile);
  } catch (...) {
    GisRemoveTemporaryFiles(names);
    throw;
  }

  try {
    SyncFolderOf(shpPath);
    NotifySwapStep(TGIS_ShapefileSwapStep::BackupsMade, shpPath);
    for (const QString &name : names) {
      if (!RenameFileOver(GisTildeTmpFileName(name), name))
        RaiseSwapWriteError(name, errno);
      NotifySwapStep(TGIS_ShapefileSwapStep::Renamed, name);
    }
  } catch (const EGIS_Exception &failure) {
    bool forward = false;
    try {
      forward = SettleFailedSwap(shpPath, names);
    } catch (const EGIS_Exception &e) {
      qCWarning(GisLog).noquote() << QStringLiteral("\"%1\": a failed save could not be settled (%2); the next "
                                                    "opening finishes it")
                                         .arg(shpPath, e.Message());
    }
    if (!forward)
      throw;
    LogAfterCommit(shpPath, QStringLiteral("a step of the save failed first"), failure.Message());
    return;
  }

  // The commit point is passed: the new files are in place whatever fails from here.
  try {
    SyncFolderOf(shpPath);
  } catch (const EGIS_Exception &e) {
    LogAfterCommit(shpPath, QStringLiteral("their folder could not be synced"), e.Message());
  }
  if (!QFile::remove(marker))
    LogAfterCommit(shpPath, QStringLiteral("its marker could not be removed"), marker);
}

TGIS_InterruptedSwap GisCompleteInterruptedSwap(const QString &shpPath, const QStringList &names)
{
  if (QFileInfo::exists(GisShapefileRestoreMarker(shpPath))) {
    if (!RestoreOldFiles(shpPath, names))
      throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEWRITE), GisShapefileRestoreMarker(shpPath), 0);
    qCWarning(GisLog).noquote()
        << QStringLiteral("\"%1\": the old files of a failed save were put back from their backups").arg(shpPath);
    return TGIS_InterruptedSwap::Restored;
  }
  const QString marker = GisShapefileSwapMarker(shpPath);
  if (!QFileInfo::exists(marker))
    return TGIS_InterruptedSwap::None;
  CompleteForward(shpPath, names);
  QFile::remove(marker);
  qCWarning(GisLog).noquote() << QStringLiteral("\"%1\": an interrupted save was completed from its temporary files")
                                     .arg(shpPath);
  return TGIS_InterruptedSwap::Completed;
}
