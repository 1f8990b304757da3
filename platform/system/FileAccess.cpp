#include "platform/system/FileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

TWriteAccess WriteAccessOf(const QString &path, bool *isFolder)
{
  if (isFolder)
    *isFolder = false;
  const QByteArray name = QFile::encodeName(path);
  struct stat status;
  if (name.isEmpty() || stat(name.constData(), &status) != 0)
    return TWriteAccess::Missing;
  if (isFolder)
    *isFolder = S_ISDIR(status.st_mode);
  if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    return TWriteAccess::ReadOnly;
  return access(name.constData(), W_OK) == 0 ? TWriteAccess::Writable : TWriteAccess::ReadOnly;
}

bool EffectiveUserMayAccess(const QString &path, int rights)
{
  static_assert(arSearch == X_OK && arWrite == W_OK && arRead == R_OK);
  return faccessat(AT_FDCWD, QFile::encodeName(path).constData(), rights, AT_EACCESS) == 0;
}

bool MakeOwnerOnlyFolder(const QString &path)
{
  if (path.isEmpty())
    return false;
  // Without a trailing "/", so that the folder itself is not taken for its parent.
  const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  if (QFileInfo(absolute).isDir())
    return true;
  const QString parent = QFileInfo(absolute).path();
  if (!QDir().mkpath(parent))
    return false;
  // mkdir with the mode, so the folder is never open to others, not even for a moment.
  const int made = ::mkdir(QFile::encodeName(absolute).constData(), 0700);
  return made == 0 || QFileInfo(absolute).isDir();
}

bool FileHeldByOtherWriter(const QString &path)
{
  const QByteArray name = QFile::encodeName(path);
  if (name.isEmpty())
    return false;
  const int handle = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (handle < 0)
    return false;
  int result;
  do
    result = ::flock(handle, LOCK_EX | LOCK_NB);
  while (result != 0 && errno == EINTR);
  const bool held = result != 0 && errno == EWOULDBLOCK;
  // Closing the probing descriptor releases the lock it may just have taken.
  ::close(handle);
  return held;
}
