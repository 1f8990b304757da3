#include "platform/system/FileSwitch.h"

#include "platform/system/FaultInjection.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

bool RenameFileOver(const QByteArray &from, const QByteArray &to)
{
  if (FaultStrikes(TFaultKind::Rename)) {
    errno = EIO;
    return false;
  }
  return ::rename(from.constData(), to.constData()) == 0;
}

bool RenameFileOver(const QString &from, const QString &to)
{
  return RenameFileOver(QFile::encodeName(from), QFile::encodeName(to));
}

bool LinkFileAs(const QString &name, const QString &link)
{
  if (FaultStrikes(TFaultKind::Rename)) {
    errno = EIO;
    return false;
  }
  return ::link(QFile::encodeName(name).constData(), QFile::encodeName(link).constData()) == 0;
}

bool SyncFileDescriptor(int fd)
{
  if (FaultStrikes(TFaultKind::Sync)) {
    errno = EIO;
    return false;
  }
  return ::fsync(fd) == 0;
}

bool CloseWrittenFile(int fd)
{
  if (FaultStrikes(TFaultKind::Close)) {
    // As the file system does it: the bytes it kept in its cache never reach the file.
    (void)::ftruncate(fd, 0);
    ::close(fd);
    errno = EDQUOT;
    return false;
  }
  // Linux frees the descriptor even when close fails, also on EINTR: never closed twice.
  return ::close(fd) == 0;
}

bool SyncFileNamed(const QString &path)
{
  int fd;
  do
    fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return false;
  const bool synced = SyncFileDescriptor(fd);
  const int error = errno;
  ::close(fd);
  errno = error;
  return synced;
}
