#include "platform/system/FileAccess.h"

#include <QFile>

#include <fcntl.h>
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
