#pragma once

#include "platform/rtl/DateTime.h"

#include <QString>

// Files, folders and the current folder. Functions marked "resolved" first pass the name
// through the calling thread's alias list.
//
// Stored names keep their Windows rules here: "\" and "/" both separate, and a name whose exact
// spelling is missing on the disk finds an entry that differs only in case (folder by folder).
// New paths are written with "/".
//
// The current folder is the calling thread's own: it starts as the process's current folder
// and is changed only by GisSetCurrentDir (and the layer-path brackets built on it). The
// process's current folder itself is never changed, since other threads and libraries rely on
// it, so relative names must go through these functions (or GisLocateFile) to be opened.

// The calling thread's current folder (no trailing separator, except for the root).
QString GisGetCurrentDir();
// Makes the folder (resolved) the calling thread's current folder when it exists; returns
// whether it did.
bool GisSetCurrentDir(const QString &folder);
// Makes an absolute folder current without resolving or testing it: to bring back a folder
// that GisGetCurrentDir gave, also when it has been removed since.
void GisRestoreCurrentDir(const QString &folder);

// True when the name is longer than the system lets a path be (PATH_MAX bytes with the closing
// NUL, in the file-system encoding): no file or folder has it. The helpers below refuse such a
// name before taking it apart: it is expanded and located as written, exists as no file and no
// folder, and cannot be written.
bool GisPathTooLong(const QString &name);
// The reason given for such a name, with the limit.
QString GisPathTooLongReason();

// The full path of the name (resolved) taken relative to the calling thread's current folder:
// "/" separators, "." and ".." segments and doubled separators removed, a trailing separator
// kept, a leading "//" (a network share) kept. An empty name gives the empty text, a name too
// long for a path (GisPathTooLong) itself.
QString GisExpandFileName(const QString &name);
// The same against the given folder (itself taken relative to the current folder); the name
// is not resolved.
QString GisExpandFileNameIn(const QString &folder, const QString &name);

// The full path under which the system finds the file or folder of that name (not resolved):
// the expanded name when it exists, else the existing entry whose every part matches without
// regard to case, else (for a new file) the found folder with the name as written, else the
// expanded name. The empty name gives the empty text.
QString GisLocateFile(const QString &name);
// The full path under which a writer writes the file of that name (not resolved): the folder as
// the system finds it (GisLocateFile), the file's own name exactly as written, so that a file
// whose name differs only in case is never written in its place. The empty name gives the
// empty text.
QString GisFileNameToWrite(const QString &name);

// True when a file (not a folder) of that name exists, links followed; any error gives False.
bool GisFileExists(const QString &name);
// True when a folder of that name exists; any error gives False.
bool GisDirectoryExistsSafe(const QString &name);
// False for an empty name, otherwise whether the folder (resolved) exists.
bool GisDirectoryExists(const QString &name);
// The file's (resolved) last-write time in local time; 0 when it cannot be read.
TDateTime GisFileDateTime(const QString &name);
// There are no short names: the resolved name.
QString GisShortPathName(const QString &name);

// True when the file (resolved) could be opened for writing under its own name
// (GisFileNameToWrite): an existing file that may be
// read and written, or a new name in an existing folder where files may be created; True for
// an empty name. Nothing is created, changed or removed to find out.
bool GisCanWriteFile(const QString &name);
// True when every selected test passes: GisCanWriteFile of the name, of its backup name and of
// its temporary name, in this order; True with nothing selected.
bool GisCanSaveFiles(const QString &name, bool checkFile, bool checkBackup, bool checkTemp);

// The system temporary folder, "/" and a new GUID in registry form without braces
// (8-4-4-4-12 upper-case hexadecimal digits), no extension.
QString GisNewTempFilePath();
