#include "gis/core/GisFileReplacement.h"

#include "gis/core/GisException.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisLogging.h"
#include "gis/core/GisResource.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FileStream.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/FileSwitch.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

namespace {

[[noreturn]] void raiseWriteError(const QString &_target, int _error)
{
  const QString shown = GisPathForDisplay(_target);
  throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEWRITE),
                       Exception(shown + QStringLiteral(": ") + SysErrorMessage(_error)), shown, _error);
}

void checkNoFolderAt(const QString &_target)
{
  if (QFileInfo(_target).isDir())
    raiseWriteError(_target, EISDIR);
}

void logFailure(const char *_what, const QString &_path)
{
  const int error = errno;
  qCWarning(GisLog).noquote() << QStringLiteral("%1 %2: %3")
                                     .arg(QLatin1String(_what), GisPathForDisplay(_path), SysErrorMessage(error));
}

bool exists(const QString &_path) { return QFileInfo::exists(_path) || QFileInfo(_path).isSymLink(); }

} // namespace

QString GisReplacedFileName(const QString &_target) { return _target + QStringLiteral("~old"); }

namespace {

QString swapMarkerName(const QString &_lastTarget) { return _lastTarget + QStringLiteral("~swap"); }

constexpr char MarkerOld[] = "old";
constexpr char MarkerNew[] = "new";

} // namespace

void GisRecoverReplacedFiles(const QString &_lastTarget)
{
  const QString marker = swapMarkerName(_lastTarget);
  QFile file(marker);
  if (!file.open(QIODevice::ReadOnly))
    return;
  const QList<QByteArray> lines = file.readAll().split('\n');
  file.close();
  bool restored = true;
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    const qsizetype tab = line->indexOf('\t');
    if (tab < 0)
      continue;
    const QString target = QString::fromUtf8(line->mid(tab + 1));
    const QByteArray kind = line->left(tab);
    // An old file still aside takes its name back over whatever new file stands there; one never
    // set aside is where it was. A file that replaced nothing goes.
    if (kind == MarkerOld && exists(GisReplacedFileName(target)) &&
        !RenameFileOver(GisReplacedFileName(target), target)) {
      logFailure("Could not put back the old file", target);
      restored = false;
    } else if (kind == MarkerNew && exists(target) && !QFile::remove(target)) {
      logFailure("Could not remove the unfinished file", target);
      restored = false;
    }
    if (exists(target + QStringLiteral("~tmp")))
      QFile::remove(target + QStringLiteral("~tmp"));
  }
  if (restored && !QFile::remove(marker))
    logFailure("Could not remove the marker", marker);
}

QString TGIS_FileReplacement::markerName() const
{
  if (!anchor.isEmpty())
    return swapMarkerName(anchor);
  return swapMarkerName(entries.empty() ? QString() : entries.back().Target);
}

TGIS_FileReplacement::~TGIS_FileReplacement()
{
  if (state == TState::Open) {
    Discard();
    return;
  }
  if (state != TState::Committed)
    return;
  for (const TEntry &entry : entries)
    if (entry.HadOld && !QFile::remove(GisReplacedFileName(entry.Target)))
      logFailure("Could not remove the replaced file", GisReplacedFileName(entry.Target));
}

QString TGIS_FileReplacement::TemporaryFor(const QString &_target)
{
  const auto known = std::find_if(entries.begin(), entries.end(),
                                  [&](const TEntry &entry) { return entry.Target == _target; });
  if (known != entries.end())
    return known->Temporary;
  checkNoFolderAt(_target);
  entries.push_back(TEntry{_target, _target + QStringLiteral("~tmp")});
  return entries.back().Temporary;
}

void TGIS_FileReplacement::Commit()
{
  if (state != TState::Open)
    return;
  // Nothing is touched until every new file is complete on the disk.
  for (TEntry &entry : entries) {
    if (!exists(entry.Temporary))
      continue;
    if (QFileInfo(entry.Target).isDir() || !SyncFileNamed(entry.Temporary)) {
      const int error = QFileInfo(entry.Target).isDir() ? EISDIR : errno;
      removeTemporaries();
      raiseWriteError(entry.Target, error);
    }
  }
  // The marker lists the set before anything is renamed: a process stopped during the switch
  // leaves it, and the next writer puts the old files back.
  QByteArray marker;
  for (const TEntry &entry : entries)
    if (exists(entry.Temporary))
      marker += QByteArray(exists(entry.Target) ? MarkerOld : MarkerNew) + '\t' + entry.Target.toUtf8() + '\n';
  if (const TAtomicFileWrite written = WriteFileAtomically(markerName(), marker); !written) {
    removeTemporaries();
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEWRITE),
                         Exception(GisPathForDisplay(markerName()) + QStringLiteral(": ") + written.ErrorText),
                         GisPathForDisplay(markerName()), 0);
  }
  for (TEntry &entry : entries) {
    if (!exists(entry.Temporary))
      continue;
    if (exists(entry.Target)) {
      // The new file reads as the old one did.
      QFile::setPermissions(entry.Temporary, QFile::permissions(entry.Target));
      if (!RenameFileOver(entry.Target, GisReplacedFileName(entry.Target))) {
        const int error = errno;
        undoSwitch();
        raiseWriteError(entry.Target, error);
      }
      entry.HadOld = true;
    }
    if (!RenameFileOver(entry.Temporary, entry.Target)) {
      const int error = errno;
      undoSwitch();
      raiseWriteError(entry.Target, error);
    }
    entry.Placed = true;
  }
  // The commit point: from here on the new set stands.
  if (!QFile::remove(markerName())) {
    const int error = errno;
    undoSwitch();
    raiseWriteError(markerName(), error);
  }
  state = TState::Committed;
  // The renames reach the disk with the folder; a failure here changes nothing readers see.
  for (const TEntry &entry : entries)
    if (entry.Placed && !SyncFileNamed(QFileInfo(entry.Target).absolutePath()))
      logFailure("Could not sync the folder of", entry.Target);
}

void TGIS_FileReplacement::Discard() noexcept
{
  if (state == TState::Open)
    removeTemporaries();
  else if (state == TState::Committed)
    undoSwitch();
  state = TState::Finished;
}

void TGIS_FileReplacement::undoSwitch() noexcept
{
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    if (entry->Placed && !RenameFileOver(entry->Target, entry->Temporary))
      logFailure("Could not take back the new file", entry->Target);
    entry->Placed = false;
    if (entry->HadOld && !RenameFileOver(GisReplacedFileName(entry->Target), entry->Target))
      logFailure("Could not put back the old file", entry->Target);
    entry->HadOld = false;
  }
  removeTemporaries();
  QFile::remove(markerName());
  state = TState::Finished;
}

void TGIS_FileReplacement::removeTemporaries() noexcept
{
  for (const TEntry &entry : entries)
    if (exists(entry.Temporary) && !QFile::remove(entry.Temporary))
      logFailure("Could not remove the temporary file", entry.Temporary);
  state = TState::Finished;
}
