#pragma once

#include <QString>
#include <QStringList>

// Putting rewritten shapefile files in place so that a crash or a failure at any instant leaves
// every name holding a whole file, old or new. Each new file is written completely at its
// temporary name (GisTildeTmpFileName) and flushed to disk first; the swap then
//   1. replaces each old backup (GisBackupFileName) by a hard link of the current file (a copy
//      where links are refused),
//   2. writes and syncs the marker file (the main file's path + "~swap"),
//   3. renames each temporary file over its current name,
//   4. syncs the folder and removes the marker.
// A name without a current file gets no backup. When a rename fails, the files already renamed
// are brought back from their backups and the failure is raised (the write error with the
// system's code and the path); the temporary files are then removed.

// Forces a closed file's bytes to disk; the write error with the system's code when it fails.
void GisSyncFileToDisk(const QString &path);

// The marker that a swap of the shapefile's files has begun.
QString GisShapefileSwapMarker(const QString &shpPath);

// Swaps the temporary files of the given names in, as described above.
void GisSwapInTemporaryFiles(const QString &shpPath, const QStringList &names);

// Removes the temporary files of the names, if any.
void GisRemoveTemporaryFiles(const QStringList &names);

// Completes a swap a crash interrupted: when the marker exists, every temporary file of the names
// still there (each complete, since they were synced before the marker was written) is renamed
// over its name, and the marker removed. True when there was a swap to complete.
bool GisCompleteInterruptedSwap(const QString &shpPath, const QStringList &names);

// The points of a swap a crash test stops a process at: the temporary files synced, the backups
// and the marker made, and each rename done (with the name renamed over).
enum class TGIS_ShapefileSwapStep { TemporariesSynced, BackupsMade, Renamed };
using TGIS_ShapefileSwapObserver = void (*)(TGIS_ShapefileSwapStep step, const QString &name);
// Sets the process-wide observer of the swaps' steps (none by default, and with nullptr).
void GisSetShapefileSwapObserver(TGIS_ShapefileSwapObserver observer);
