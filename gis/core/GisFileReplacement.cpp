#include "gis/core/GisFileReplacement.h"

#include "gis/core/GisFileWriteError.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisLogging.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FileStream.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/FileIdentity.h"
#include "platform/system/FileSwitch.h"
#include "platform/system/ListingFileLock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include <unistd.h>

namespace {

void checkNoFolderAt(const QString &_target)
{
  if (QFileInfo(_target).isDir())
    GisRaiseFileWriteError(_target, EISDIR);
}

void logFailure(const char *_what, const QString &_path)
{
  const int error = errno;
  qCWarning(GisLog).noquote() << QStringLiteral("%1 %2: %3")
                                     .arg(QLatin1String(_what), GisPathForDisplay(_path), SysErrorMessage(error));
}

bool exists(const QString &_path) { return QFileInfo::exists(_path) || QFileInfo(_path).isSymLink(); }

// A second writer of the set waits this long for the first before it stops.
constexpr int WriterWaitMs = 3000;
// An opening waits this long for a live writer's switch (renames only) to end.
constexpr int SwitchWaitMs = 10000;
constexpr int SwitchPollMs = 10;

// The temporary that writers of older runs shared: one per target.
QString sharedTemporaryName(const QString &_target) { return _target + QStringLiteral("~tmp"); }

// A temporary of this writer's own (the process and a count): no other writer, in this program or
// another, uses its name, so none can take it for its own and remove it.
QString ownTemporaryName(const QString &_target)
{
  static std::atomic<quint64> made{0};
  return QStringLiteral("%1~%2.%3~tmp").arg(_target).arg(qint64(::getpid())).arg(++made);
}

// Whether _name can be a temporary of _target: a list read from the disk names nothing else.
bool isTemporaryOf(const QString &_name, const QString &_target)
{
  return _name.startsWith(_target + u'~') && _name.endsWith(QStringLiteral("~tmp")) &&
         !_name.mid(_target.size() + 1).contains(u'/');
}

} // namespace

QString GisReplacedFileName(const QString &_target) { return _target + QStringLiteral("~old"); }

namespace {

// The old file set aside takes its name back. Where it is still a second name of the file there
// (the new one was never renamed over it), a rename would do nothing: the second name goes.
bool putOldFileBack(const QString &_target)
{
  const QString aside = GisReplacedFileName(_target);
  return IsSameFile(aside, _target) ? QFile::remove(aside) : RenameFileOverOrFindDone(aside, _target);
}

QString swapMarkerName(const QString &_anchor) { return _anchor + QStringLiteral("~swap"); }

constexpr char MarkerOld[] = "old";
constexpr char MarkerNew[] = "new";

struct TMarkedFile
{
  QByteArray Kind;  // MarkerOld: the target had a file before the switch; MarkerNew: it had none
  QString Target;
};

std::vector<TMarkedFile> markedFiles(const QByteArray &_list)
{
  std::vector<TMarkedFile> files;
  for (const QByteArray &line : _list.split('\n'))
    if (const qsizetype tab = line.indexOf('\t'); tab >= 0)
      files.push_back({line.left(tab), QString::fromUtf8(line.mid(tab + 1))});
  return files;
}

// Puts back, from what the disk holds, the files of the switch _list lists (a marker's text): an
// old file still aside takes its name back over whatever new file stands there, one never set
// aside is where it was, and a file that replaced nothing goes. Whether the old set is whole.
bool putBackSwitch(const QByteArray &_list)
{
  const std::vector<TMarkedFile> files = markedFiles(_list);
  bool restored = true;
  for (auto file = files.rbegin(); file != files.rend(); ++file) {
    if (file->Kind == MarkerOld && exists(GisReplacedFileName(file->Target)) && !putOldFileBack(file->Target)) {
      logFailure("Could not put back the old file", file->Target);
      restored = false;
    } else if (file->Kind == MarkerNew && exists(file->Target) && !QFile::remove(file->Target)) {
      logFailure("Could not remove the unfinished file", file->Target);
      restored = false;
    }
  }
  return restored;
}

// Puts back the switch the marker beside _anchor lists; whether no marker is left.
bool recoverMarkedSwitch(const QString &_anchor)
{
  const QString marker = swapMarkerName(_anchor);
  QFile file(marker);
  if (!file.open(QIODevice::ReadOnly))
    return !exists(marker);
  const QByteArray list = file.readAll();
  file.close();
  const bool restored = putBackSwitch(list);
  // The temporaries of a writer of an older run, which its lock did not name.
  for (const TMarkedFile &marked : markedFiles(list))
    if (exists(sharedTemporaryName(marked.Target)))
      QFile::remove(sharedTemporaryName(marked.Target));
  if (restored && !QFile::remove(marker))
    logFailure("Could not remove the marker", marker);
  return !exists(marker);
}

// A line of a set's lock: a target, and the temporary its writer made for it (none for a file
// that goes without a successor). A writer of an older run listed the target alone: its
// temporary had the one name every writer shared.
QByteArray lockLine(const QString &_target, const QString &_temporary)
{
  return _target.toUtf8() + '\t' + _temporary.toUtf8();
}

struct TListedFile
{
  QString Target;
  QString Temporary;
};

TListedFile listedFile(const QByteArray &_line)
{
  const qsizetype tab = _line.indexOf('\t');
  if (tab < 0)
    return {QString::fromUtf8(_line), sharedTemporaryName(QString::fromUtf8(_line))};
  TListedFile listed{QString::fromUtf8(_line.left(tab)), QString::fromUtf8(_line.mid(tab + 1))};
  if (!isTemporaryOf(listed.Temporary, listed.Target))
    listed.Temporary.clear();
  return listed;
}

// With the set's lock held, what a writer stopped dead left of it: a switch it left unfinished is
// put back, and the temporaries of every target it listed go. So do the old files a committed
// switch set aside, unless a marker is still there: those are then all that is left of the old
// set. Whether no marker is left.
bool clearUpAfterStoppedWriter(const QString &_anchor, const TListingFileLock &_lock)
{
  const bool markerGone = recoverMarkedSwitch(_anchor);
  for (const QByteArray &line : _lock.Lines()) {
    const TListedFile listed = listedFile(line);
    for (const QString &left : {listed.Temporary, markerGone ? GisReplacedFileName(listed.Target) : QString()})
      if (!left.isEmpty() && exists(left) && !QFile::remove(left))
        logFailure("Could not remove the file left by a stopped writer", left);
  }
  return markerGone;
}

} // namespace

QString GisSwitchLockFileName(const QString &_anchor) { return _anchor + QStringLiteral("~lock"); }

void GisRecoverReplacedFiles(const QString &_anchor)
{
  const QString marker = swapMarkerName(_anchor);
  if (!exists(marker) && !exists(GisSwitchLockFileName(_anchor)))
    return;
  TListingFileLock lock(GisSwitchLockFileName(_anchor));
  const QDeadlineTimer deadline(SwitchWaitMs);
  for (;;) {
    const TListingFileLock::TTaking taking = lock.Take(0);
    if (taking == TListingFileLock::TTaking::Taken)
      break;
    if (taking == TListingFileLock::TTaking::Failed) {
      logFailure("Could not lock the set of", _anchor);
      return;
    }
    // A live writer holds the set. Before its marker and after its commit point the set is whole.
    if (!exists(marker))
      return;
    if (deadline.hasExpired()) {
      qCWarning(GisLog).noquote() << QStringLiteral("%1 is still being switched by another program")
                                         .arg(GisPathForDisplay(_anchor));
      return;
    }
    QThread::msleep(SwitchPollMs);
  }
  // A marker that could not be removed keeps the list for the next attempt.
  if (clearUpAfterStoppedWriter(_anchor, lock))
    lock.Release();
  else
    lock.Unlock();
}

void TGIS_FileReplacement::holdSet()
{
  if (!lock) {
    auto taken = std::make_unique<TListingFileLock>(GisSwitchLockFileName(anchorName()));
    const TListingFileLock::TTaking taking = taken->Take(WriterWaitMs);
    if (taking != TListingFileLock::TTaking::Taken)
      GisRaiseFileWriteError(anchorName(), taking == TListingFileLock::TTaking::HeldElsewhere ? EBUSY : errno);
    // What an earlier writer stopped dead left is cleared first, else its temporaries stay for ever.
    if (clearUpAfterStoppedWriter(anchorName(), *taken) && !taken->Clear())
      GisRaiseFileWriteError(anchorName(), errno);
    lock = std::move(taken);
    // The set is the one locked: its marker lies beside the same file.
    anchor = anchorName();
  }
  for (TEntry &entry : entries)
    if (!entry.Listed)
      listEntry(entry);
}

void TGIS_FileReplacement::listEntry(TEntry &_entry)
{
  // A target and its temporary are listed before the temporary is made.
  if (!lock->AppendLine(lockLine(_entry.Target, _entry.Temporary)))
    GisRaiseFileWriteError(anchorName(), errno);
  _entry.Listed = true;
}

void TGIS_FileReplacement::releaseSet() noexcept
{
  // A marker this replacement could not put back keeps the list of the writer that left it.
  if (lock && exists(markerName()))
    lock->Unlock();
  lock.reset();  // removes the file of a lock still held
}

TGIS_FileReplacement::TEntry *TGIS_FileReplacement::findEntry(const QString &_target)
{
  const auto known = std::find_if(entries.begin(), entries.end(), [&](const TEntry &entry) {
    return entry.Target == _target || IsSameFile(entry.Target, _target);
  });
  return known == entries.end() ? nullptr : &*known;
}

QString TGIS_FileReplacement::anchorName() const
{
  if (!anchor.isEmpty())
    return anchor;
  return entries.empty() ? QString() : entries.back().Target;
}

QString TGIS_FileReplacement::markerName() const { return swapMarkerName(anchorName()); }

TGIS_FileReplacement::TGIS_FileReplacement() = default;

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
  releaseSet();
}

QString TGIS_FileReplacement::TemporaryFor(const QString &_target)
{
  TEntry *known = findEntry(_target);
  if (known && !known->Temporary.isEmpty())
    return known->Temporary;
  checkNoFolderAt(_target);
  // The set's lock comes before anything of this writer's is recorded: a writer refused it keeps
  // nothing that its clean-up could take for its own.
  if (anchor.isEmpty() && !lock)
    anchor = _target;
  holdSet();
  const QString target = known ? known->Target : _target;
  TEntry entry{target, ownTemporaryName(target)};
  listEntry(entry);
  if (known)
    *known = entry;
  else
    entries.push_back(entry);
  return entry.Temporary;
}

void TGIS_FileReplacement::RemoveAtSwitch(const QString &_target)
{
  if (!findEntry(_target))
    entries.push_back(TEntry{_target, QString()});
}

bool TGIS_FileReplacement::switches(const TEntry &_entry) const
{
  return _entry.Temporary.isEmpty() ? exists(_entry.Target) : exists(_entry.Temporary);
}

void TGIS_FileReplacement::setOldAside(TEntry &_entry)
{
  const QString aside = GisReplacedFileName(_entry.Target);
  // A file being replaced keeps its name until the new one is renamed over it: readers never
  // find it missing. Where the file system has no links, the old file is renamed aside.
  bool setAside = !_entry.Temporary.isEmpty() && LinkFileAsOrFindDone(_entry.Target, aside);
  if (!setAside && (_entry.Temporary.isEmpty() || errno == EPERM || errno == EXDEV || errno == EMLINK ||
                    errno == ENOTSUP || errno == ENOSYS))
    setAside = RenameFileOverOrFindDone(_entry.Target, aside);
  if (!setAside) {
    const int error = errno;
    undoSwitch();
    GisRaiseFileWriteError(_entry.Target, error);
  }
  _entry.HadOld = true;
}

void TGIS_FileReplacement::Commit()
{
  if (state != TState::Open)
    return;
  // A temporary that is not there was lost (or never written): switching the rest in would mix
  // the new files with the old one.
  for (const TEntry &entry : entries)
    if (!entry.Temporary.isEmpty() && !exists(entry.Temporary)) {
      removeTemporaries();
      GisRaiseFileWriteError(entry.Target, ENOENT);
    }
  // A writer whose data lives elsewhere (an SQL store) has no files to switch, and no marker.
  if (std::none_of(entries.begin(), entries.end(), [this](const TEntry &entry) { return switches(entry); })) {
    state = TState::Committed;
    return;
  }
  try {
    holdSet();
  } catch (...) {
    removeTemporaries();
    throw;
  }
  // Nothing is touched until every new file is complete on the disk.
  for (TEntry &entry : entries) {
    if (entry.Temporary.isEmpty() || !exists(entry.Temporary))
      continue;
    if (QFileInfo(entry.Target).isDir() || !SyncFileNamed(entry.Temporary)) {
      const int error = QFileInfo(entry.Target).isDir() ? EISDIR : errno;
      removeTemporaries();
      GisRaiseFileWriteError(entry.Target, error);
    }
  }
  // A marker still there lists a switch that could not be put back: its old files are aside, and
  // nothing may touch them before a recovery succeeds.
  if (exists(markerName())) {
    removeTemporaries();
    GisRaiseFileWriteError(markerName(), EEXIST);
  }
  // Old files still aside belong to a switch that was committed: were they left, a recovery of
  // this switch would put them back in place of the files that switch made.
  for (const TEntry &entry : entries) {
    const QString aside = GisReplacedFileName(entry.Target);
    if (exists(aside) && !QFile::remove(aside)) {
      const int error = errno;
      removeTemporaries();
      GisRaiseFileWriteError(aside, error);
    }
  }
  // The marker lists the set before anything is renamed: a process stopped during the switch
  // leaves it, and the next writer or opening puts the old files back.
  switchList.clear();
  for (const TEntry &entry : entries)
    if (switches(entry))
      switchList += QByteArray(exists(entry.Target) ? MarkerOld : MarkerNew) + '\t' + entry.Target.toUtf8() + '\n';
  // The marker is the switch's own: a failure to write or remove it is told as the failure of the
  // file the user knows.
  if (const TAtomicFileWrite written = WriteFileAtomically(markerName(), switchList); !written) {
    removeTemporaries();
    GisRaiseFileWriteError(anchorName(), written.ErrorText, int32_t(written.Error));
  }
  for (TEntry &entry : entries) {
    if (!switches(entry))
      continue;
    if (exists(entry.Target)) {
      // The new file reads as the old one did.
      if (!entry.Temporary.isEmpty())
        QFile::setPermissions(entry.Temporary, QFile::permissions(entry.Target));
      setOldAside(entry);
    }
    if (entry.Temporary.isEmpty())
      continue;
    if (!RenameFileOverOrFindDone(entry.Temporary, entry.Target)) {
      const int error = errno;
      undoSwitch();
      GisRaiseFileWriteError(entry.Target, error);
    }
    entry.Placed = true;
  }
  // The commit point: from here on the new set stands.
  if (!QFile::remove(markerName())) {
    const int error = errno;
    undoSwitch();
    GisRaiseFileWriteError(anchorName(), error);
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
  // What each call answered is not what the disk holds (a rename may be done and answer an
  // error): the old set is put back as a recovery puts it back, from the marker's list and the
  // disk, and the marker stays until the disk says the old set is whole. A switch already
  // committed is marked again first, so that a stop during its undo is recovered too.
  if (switchList.isEmpty()) {
    removeTemporaries();
    return;
  }
  const bool marked = exists(markerName()) || bool(WriteFileAtomically(markerName(), switchList));
  if (!putBackSwitch(switchList))
    qCWarning(GisLog).noquote()
        << QStringLiteral("The old files of %1 are not all back; its next opening tries again")
               .arg(GisPathForDisplay(anchorName()));
  else if (marked && !QFile::remove(markerName()))
    logFailure("Could not remove the marker", markerName());
  for (TEntry &entry : entries)
    entry.Placed = entry.HadOld = false;
  removeTemporaries();
}

void TGIS_FileReplacement::removeTemporaries() noexcept
{
  for (const TEntry &entry : entries)
    if (!entry.Temporary.isEmpty() && exists(entry.Temporary) && !QFile::remove(entry.Temporary))
      logFailure("Could not remove the temporary file", entry.Temporary);
  state = TState::Finished;
  releaseSet();
}
