#pragma once

#include <QString>

#include <memory>
#include <vector>

class TListingFileLock;

// A set of files replaced together: each new file is written beside its target under a temporary
// name (TemporaryFor), an old file that the new set has no counterpart of is named to go with it
// (RemoveAtSwitch), and nothing the target's folder held changes until Commit switches the whole
// set in. A failure before or during the switch puts every old file back and removes the new
// ones, so that readers find the old set or the new one, never a mix. The old files stay aside
// (as "<target>~old") until the replacement is freed, so that Discard can still undo a switch.
// A replaced file keeps its name throughout: its old content is set aside as a second name (a
// hard link, where the file system has them) before the new file is renamed over it.
//
// While the switch runs, a marker beside the set's anchor ("<anchor>~swap": the main file that its
// next writer and its readers know, else the first target given a temporary) lists the set; its
// removal is the commit point. A process stopped dead before it leaves the marker, and
// GisRecoverReplacedFiles (run by the file's next writer and by its next opening) puts the old
// set back. Old files left
// aside by a committed switch whose process was stopped before freeing it are removed before the
// next switch of the set begins, so that no later recovery can take them for the old set.
//
// From its first temporary to its last removal the replacement holds an advisory lock on
// "<anchor>~lock", which lists every target of the set with its temporary: the lock tells a live
// writer from a dead one (the system lets it go when its holder ends, however it ends), so that
// no recovery ever undoes a switch that is still running or removes its temporaries; and the
// list names what a writer stopped before its marker left behind, for the next holder to remove.
// A second writer of the set waits a while for the first, then stops with the system's reason,
// having recorded nothing. Each writer's temporaries have names of its own (its process and a
// count), so that no writer removes another's, not even one of another set that shares a side
// file with this one.
//
// A rename or link may answer an error and be done all the same (a network file system that
// retries a rename its server had done): what was done is read from the disk, never from the
// answer, and an undo puts the old set back from the marker's list as a recovery does.
//
// Two names of one file (a case-folding drive spells it either way) are one target: targets are
// compared as files, never as texts.
class TGIS_FileReplacement
{
public:
  TGIS_FileReplacement();
  // Removes what is not switched in, or the old files set aside by a switch.
  ~TGIS_FileReplacement();
  TGIS_FileReplacement(const TGIS_FileReplacement &) = delete;
  TGIS_FileReplacement &operator=(const TGIS_FileReplacement &) = delete;

  // The name under which the target's new content is written ("<target>~<process>.<count>~tmp");
  // the same target asked for twice has one name. GIS_RS_ERR_FILEWRITE naming the target when a
  // folder stands in its place: a file cannot replace it; naming the anchor when the set's lock
  // cannot be taken or listed (another writer keeps it), and then nothing is recorded.
  QString TemporaryFor(const QString &_target);
  // The old file at _target goes aside with the switch and nothing takes its place (a side file
  // the new set does not have); nothing when no file is there at Commit, or when the target also
  // gets a new file.
  void RemoveAtSwitch(const QString &_target);
  // Syncs the new files and switches them in, the first target first. On any failure the old
  // files are back and the new ones gone, and GIS_RS_ERR_FILEWRITE names the target that failed;
  // a temporary handed out that is not there is such a failure.
  // Refused (naming the marker) while the marker of an earlier switch that could not be put back
  // is still there.
  // Once switched, nothing raises: a folder sync that fails is logged.
  void Commit();
  // Before Commit: removes the new files and lets the set's lock go. After it: puts the old files
  // back and removes the new ones that replaced nothing, as a recovery does, the marker written
  // again for the while. Never raises; what fails is logged.
  void Discard() noexcept;

  bool IsCommitted() const { return state == TState::Committed; }
  // Names the file beside which the marker is written: the one whose next writer runs the
  // recovery (a raster, whose side files are registered before and after it).
  void AnchorMarkerAt(const QString &_anchor) { anchor = _anchor; }
  QString MarkerName() const { return markerName(); }

private:
  struct TEntry
  {
    QString Target;
    QString Temporary;     // empty for a file that goes without a successor
    bool HadOld = false;   // an old file was set aside
    bool Placed = false;   // the new file stands under the target's name
    bool Listed = false;   // the lock lists the target with its temporary
  };
  enum class TState { Open, Committed, Finished };

  void undoSwitch() noexcept;
  // Takes the set's lock (clearing up after a writer stopped dead) and lists every target.
  void holdSet();
  void listEntry(TEntry &_entry);
  void releaseSet() noexcept;
  // The entry of a target, or of another name of the same file.
  TEntry *findEntry(const QString &_target);
  // The main file of the set, beside which the marker lies.
  QString anchorName() const;
  QString markerName() const;
  void removeTemporaries() noexcept;
  // Whether the entry changes its target at the switch: a new file written, or an old one to go.
  bool switches(const TEntry &_entry) const;
  void setOldAside(TEntry &_entry);

  std::vector<TEntry> entries;
  std::unique_ptr<TListingFileLock> lock;
  QByteArray switchList;  // the marker's text: what each switched target had before the switch
  QString anchor;
  TState state = TState::Open;
};

// Where the old file of a target waits while its replacement is switched in.
QString GisReplacedFileName(const QString &_target);
// The lock file of the set anchored at _anchor, held by its writer.
QString GisSwitchLockFileName(const QString &_anchor);
// Clears up after a writer of the set anchored at _anchor that was stopped dead: puts back the
// old files of a switch it left unfinished (the new files removed, the old ones renamed back, the
// marker removed last), and removes the temporaries it listed. Nothing while a live writer holds
// the set: its temporaries are its own; while it is inside its switch, the set being half
// switched, this waits for the switch to end (a few seconds at most, then logs and leaves it).
// Never raises; what fails is logged and the marker then stays for the next attempt. Begun again
// after a stop of its own, it ends the same way.
void GisRecoverReplacedFiles(const QString &_anchor);
