#include "platform/system/FileSwitch.h"

#include "platform/system/FaultInjection.h"
#include "platform/system/FileIdentity.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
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

namespace {

bool nameExists(const QByteArray &name)
{
  struct stat info;
  return ::lstat(name.constData(), &info) == 0;
}

// True when the call answered success, else whether the disk shows it done; errno kept.
template <typename TDoneOnDisk> bool answeredOrDoneOnDisk(bool answered, TDoneOnDisk doneOnDisk)
{
  if (answered)
    return true;
  const int error = errno;
  const bool done = doneOnDisk();
  errno = error;
  return done;
}

} // namespace

bool RenameFileOverOrFindDone(const QByteArray &from, const QByteArray &to)
{
  return answeredOrDoneOnDisk(RenameFileOver(from, to), [&] { return !nameExists(from) && nameExists(to); });
}

bool RenameFileOverOrFindDone(const QString &from, const QString &to)
{
  return RenameFileOverOrFindDone(QFile::encodeName(from), QFile::encodeName(to));
}

bool LinkFileAsOrFindDone(const QString &name, const QString &link)
{
  return answeredOrDoneOnDisk(LinkFileAs(name, link), [&] { return IsSameFile(name, link); });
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
