#pragma once

#include <QByteArray>
#include <QString>

// The steps by which a writer switches a finished file in under its real name: data to the disk,
// then one rename over the old file. Both answer the fault seam, so tests can fail each on purpose.
// Each returns false with errno set, as the system call it wraps.

// Renames from to to, replacing a file there (names as the file system spells them).
bool RenameFileOver(const QByteArray &from, const QByteArray &to);
bool RenameFileOver(const QString &from, const QString &to);
// Gives the file at name a second name, link (which must not exist). A link is a name operation:
// the fault seam fails it as it fails a rename.
bool LinkFileAs(const QString &name, const QString &link);

// The same, where a call that answered an error counts as done when the disk shows it done, as a
// network file system answers a rename its server had done when it retries it: from gone and to
// there; for a link, both names reaching one file. errno keeps the failure's reason otherwise.
bool RenameFileOverOrFindDone(const QByteArray &from, const QByteArray &to);
bool RenameFileOverOrFindDone(const QString &from, const QString &to);
bool LinkFileAsOrFindDone(const QString &name, const QString &link);

// Writes an open file's data to the disk.
bool SyncFileDescriptor(int fd);
// Closes a written file's descriptor, which is gone afterwards whatever the answer; false when
// the system reports there a write it could not keep (a full quota, a network file system that
// refused a cached write: nothing else tells it).
bool CloseWrittenFile(int fd);
// Writes a named file's data (or a folder's entries) to the disk.
bool SyncFileNamed(const QString &path);
