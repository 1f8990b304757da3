#pragma once

#include <QString>
#include <QStringList>

// Putting rewritten shapefile files in place so that a crash or a failure at any instant leaves
// the names holding one whole set of files, old or new. Each new file is written completely at
// its temporary name (GisTildeTmpFileName) first; the swap then
//   1. flushes every temporary file to disk,
//   2. replaces each old backup (GisBackupFileName) by a hard link of the current file (a copy
//      where links are refused); a name without a current file gets no backup,
//   3. writes the marker file (GisShapefileSwapMarker, naming the names that had no file) whole
//      and syncs the folder: from here a crash is completed forward, from the temporary files
//      that are left,
//   4. renames each temporary file over its name. The last rename is the commit point.
//   5. syncs the folder and removes the marker; what fails here is logged, not raised, since the
//      new files are in place.
// When a step before the commit point fails, the old files are put back and the failure raised
// (the write error with the system's code and the path). Putting back takes renames alone, so it
// needs no disk space: the marker is renamed to the restore marker (GisShapefileRestoreMarker),
// which from then on says that the old files are being put back; the temporary files are
// removed, each backup is renamed over its name (a name that had no file loses the new one) and
// the restore marker goes last, so that an interrupted restore is finished on the next open.
// Every rename, link, copy, sync and write answers the fault seam (platform/system/FaultInjection.h).

// Forces a closed file's bytes to disk; the write error with the system's code when it fails.
void GisSyncFileToDisk(const QString &path);

// The marker that a swap of the shapefile's files has begun and is completed forward.
QString GisShapefileSwapMarker(const QString &shpPath);
// The marker that the old files of a failed swap are being put back.
QString GisShapefileRestoreMarker(const QString &shpPath);

// Swaps the temporary files of the given names in, as described above. Returns once the new
// files are in place; raises with the old files in place.
void GisSwapInTemporaryFiles(const QString &shpPath, const QStringList &names);

// Removes the temporary files of the names, if any.
void GisRemoveTemporaryFiles(const QStringList &names);

// What finishing an interrupted swap did.
enum class TGIS_InterruptedSwap {
  None,      // there was no marker
  Completed, // the new files were put in place from the temporary files left
  Restored   // the old files were put back from their backups
};
// Finishes a swap a crash (or a failure) interrupted: with the restore marker, the old files are
// put back; with the swap marker, every temporary file of the names still there (each complete,
// since they were synced before the marker was written) is renamed over its name. The marker
// goes once done; raises when a rename fails, the marker staying for the next attempt. Called
// before a layer reads its files and before new temporary files are written, so that those are
// never taken for the complete ones of an interrupted swap.
TGIS_InterruptedSwap GisCompleteInterruptedSwap(const QString &shpPath, const QStringList &names);

// The points of a swap a crash test stops a process at: the temporary files synced, the backups
// and the marker made, and each rename done (with the name renamed over).
enum class TGIS_ShapefileSwapStep { TemporariesSynced, BackupsMade, Renamed };
using TGIS_ShapefileSwapObserver = void (*)(TGIS_ShapefileSwapStep step, const QString &name);
// Sets the process-wide observer of the swaps' steps (none by default, and with nullptr).
void GisSetShapefileSwapObserver(TGIS_ShapefileSwapObserver observer);
