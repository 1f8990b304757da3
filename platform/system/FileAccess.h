#pragma once

#include <QString>

// Whether a file or folder can be written, as the system's permissions decide.

enum class TWriteAccess {
  Missing,   // the path names nothing (or cannot be looked at)
  ReadOnly,  // nobody may write it (no write permission bit, which holds even for the superuser's
             // processes), or this process may not
  Writable
};

// The write access of path; isFolder, when given, tells whether it names a folder.
TWriteAccess WriteAccessOf(const QString &path, bool *isFolder = nullptr);

// The rights the effective user may be asked about (as the system counts them).
enum TAccessRight : int { arSearch = 1, arWrite = 2, arRead = 4 };

// Whether the process, with its effective user's rights, may access the path with every right
// in rights (a combination of TAccessRight).
bool EffectiveUserMayAccess(const QString &path, int rights);

// Makes the folder and any missing parents; the folder itself, when this makes it, is open to its
// owner alone (0700) from the start, its parents get the usual rights, and a folder that exists
// keeps its own. True when the folder exists afterwards.
bool MakeOwnerOnlyFolder(const QString &path);

// Whether another stream holds the writers' advisory lock on the file (TFileStream::
// LockAgainstOtherWriters), in this process or another one; false for a missing file. The lock
// binds every process alike, the superuser's too.
bool FileHeldByOtherWriter(const QString &path);
