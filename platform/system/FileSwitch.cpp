#include "platform/system/FileSwitch.h"

#include "platform/system/FaultInjection.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A name operation as the fault seam lets it run: a struck call fails, after it was carried out
// when the seam says so.
template <typename TOperation> bool nameOperation(TOperation operation)
{
  if (!FaultStrikes(TFaultKind::Rename))
    return operation();
  if (StruckCallIsDone())
    operation();
  errno = EIO;
  return false;
}

} // namespace

bool RenameFileOver(const QByteArray &from, const QByteArray &to)
{
  return nameOperation([&] { return ::rename(from.constData(), to.constData()) == 0; });
}

bool RenameFileOver(const QString &from, const QString &to)
{
  return RenameFileOver(QFile::encodeName(from), QFile::encodeName(to));
}

bool LinkFileAs(const QString &name, const QString &link)
{
  const QByteArray linked = QFile::encodeName(name), linking = QFile::encodeName(link);
  return nameOperation([&] { return ::link(linked.constData(), linking.constData()) == 0; });
}

bool SyncFileDescriptor(int fd)
{
  if (FaultStrikes(TFaultKind::Sync)) {
    errno = EIO;
    return false;
  }
  return ::fsync(fd) == 0;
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
