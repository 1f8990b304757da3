#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

// The one way a whole file is written: the bytes go to a temporary file in the same folder,
// which then takes the file's name in one rename. Readers see the old file or the new one, never
// a part; a failed write (a full disk, a size limit, a folder that refuses new entries) leaves
// the old file as it was and no temporary file behind. A file system without Unix modes (a FAT
// drive) writes the file with the modes it gives every file; a rename that answers an error but
// is done all the same counts as done.

enum class TAtomicFileRights {
  Inherited,  // an existing file's permissions, else the usual ones of a new file
  OwnerOnly   // read and write for the owner alone, set before any byte is written
};

struct TAtomicFileWrite
{
  bool Written = false;
  QFileDevice::FileError Error = QFileDevice::NoError;
  QString ErrorText;  // the system's reason when not written

  explicit operator bool() const { return Written; }
};

TAtomicFileWrite WriteFileAtomically(const QString &fileName, const QByteArray &bytes,
                                     TAtomicFileRights rights = TAtomicFileRights::Inherited);
