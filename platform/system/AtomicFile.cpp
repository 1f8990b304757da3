#include "platform/system/AtomicFile.h"

#include "platform/rtl/FileStream.h"
#include "platform/system/FaultInjection.h"
#include "platform/system/FileSwitch.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int MaxNameAttempts = 100;

TAtomicFileWrite Failure(QFileDevice::FileError error, int number)
{
  TAtomicFileWrite result;
  result.Error = error;
  result.ErrorText = SysErrorMessage(number);
  return result;
}

// The file that a write to path changes: the target of a link, else path itself.
QString WrittenPath(const QString &path)
{
  const QFileInfo info(path);
  if (!info.isSymLink())
    return path;
  const QString target = info.symLinkTarget();
  return target.isEmpty() ? path : target;
}

// A new, empty file beside target with a name nobody else uses; -1 with errno on failure.
int CreateTemporaryBeside(const QString &target, mode_t mode, QByteArray &temporaryName)
{
  const QFileInfo info(target);
  const QString prefix = info.path() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.');
  for (int attempt = 0; attempt < MaxNameAttempts; ++attempt) {
    temporaryName = QFile::encodeName(prefix + QString::number(QRandomGenerator::global()->generate64(), 36) +
                                      QStringLiteral(".tmp"));
    int fd;
    do
      fd = ::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    if (fd >= 0 || errno != EEXIST)
      return fd;
  }
  errno = EEXIST;
  return -1;
}

// A file system without Unix modes refuses to change them (FAT and exFAT drives and many SMB
// mounts with EPERM or ENOTSUP, a user-space drive without the call with ENOSYS): the file then
// reads as the file system gives every file, which is no reason to fail the write.
bool FileSystemKeepsItsOwnModes(int error) { return error == EPERM || error == ENOTSUP || error == ENOSYS; }

bool WriteAll(int fd, const QByteArray &bytes)
{
  if (FaultStrikes(TFaultKind::Write)) {
    errno = ENOSPC;
    return false;
  }
  const char *at = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, at, size_t(left));
    if (written < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    at += written;
    left -= written;
  }
  return true;
}

} // namespace

TAtomicFileWrite WriteFileAtomically(const QString &fileName, const QByteArray &bytes, TAtomicFileRights rights)
{
  if (fileName.isEmpty())
    return Failure(QFileDevice::OpenError, ENOENT);
  const QString target = WrittenPath(fileName);
  const QByteArray targetName = QFile::encodeName(target);

  // A new file gets the usual permissions (the umask applies when the file is made), an existing
  // one keeps its own where the file system has them, an owner-only one never has more than read
  // and write for the owner.
  struct stat existing;
  const bool exists = ::stat(targetName.constData(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode))
    return Failure(QFileDevice::OpenError, EISDIR);
  const bool ownerOnly = rights == TAtomicFileRights::OwnerOnly;
  const mode_t createMode = ownerOnly ? 0600 : 0666;

  QByteArray temporaryName;
  const int fd = CreateTemporaryBeside(target, createMode, temporaryName);
  if (fd < 0)
    return Failure(QFileDevice::OpenError, errno);

  int error = 0;
  QFileDevice::FileError kind = QFileDevice::NoError;
  if (!ownerOnly && exists && ::fchmod(fd, existing.st_mode & 07777) != 0 && !FileSystemKeepsItsOwnModes(errno)) {
    error = errno;
    kind = QFileDevice::PermissionsError;
  } else if (!WriteAll(fd, bytes) || !SyncFileDescriptor(fd)) {
    error = errno;
    kind = QFileDevice::WriteError;
  }
  if (::close(fd) != 0 && error == 0) {
    error = errno;
    kind = QFileDevice::WriteError;
  }
  if (error == 0 && !RenameFileOverOrFindDone(temporaryName, targetName)) {
    error = errno;
    kind = QFileDevice::RenameError;
  }
  if (error != 0) {
    ::unlink(temporaryName.constData());
    return Failure(kind, error);
  }
  return TAtomicFileWrite{true, QFileDevice::NoError, QString()};
}
