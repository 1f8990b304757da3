/*
 * Implements a stream directly on a Linux file descriptor, which the constructor opens or else
 * throws. Reading, writing and seeking share the descriptor's own position, and reads and writes
 * interrupted by a signal are repeated. Writing or resizing marks the stream as written, and that
 * mark decides whether Finish syncs the data before closing. Finish gives up the descriptor, so it
 * must be the last operation.
 */
#include "platform/rtl/FileStream.h"

#include "platform/system/FaultInjection.h"
#include "platform/system/FileSwitch.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

QString SysErrorMessage(int error)
{
  char buffer[256];
  // The GNU strerror_r returns the text, which may or may not live in the buffer.
  return QString::fromLocal8Bit(strerror_r(error, buffer, sizeof buffer));
}

TFileStream::TFileStream(const QString &AFileName, uint16_t Mode, uint32_t Rights) : FFileName(AFileName)
{
  // fmCreate spans several bits, so all of them must be set; the share bits play no part in
  // choosing the flags.
  const bool create = (Mode & fmCreate) == fmCreate;
  int flags = O_CLOEXEC;
  if (create)
    flags |= O_RDWR | O_CREAT | O_TRUNC;
  else
    switch (Mode & 0x3) {
    case fmOpenWrite: flags |= O_WRONLY; break;
    case fmOpenReadWrite: flags |= O_RDWR; break;
    default: flags |= O_RDONLY; break;
    }

  const QByteArray name = QFile::encodeName(AFileName);
  int error = 0;
  if (name.isEmpty()) {
    error = ENOENT;
  } else {
    do
      FHandle = ::open(name.constData(), flags, mode_t(Rights));
    while (FHandle < 0 && errno == EINTR);
    if (FHandle < 0) {
      error = errno;
    } else {
      // Linux opens a folder for reading without complaint, so it is detected here. The descriptor
      // is closed by hand because a constructor that throws runs no destructor.
      struct stat info;
      if (::fstat(FHandle, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(FHandle);
        FHandle = -1;
        error = EISDIR;
      }
    }
  }
  if (FHandle >= 0)
    return;
  if (create)
    throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(AFileName, SysErrorMessage(error)), error);
  throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(AFileName, SysErrorMessage(error)), error);
}

TFileStream::~TFileStream()
{
  if (FHandle < 0)
    return;
  // Unfinished, a written file is closed as Finish closes it, and what the close reports is lost:
  // its writer did not ask.
  if (FWritten)
    (void)CloseWrittenFile(FHandle);
  else
    ::close(FHandle);
}

void TFileStream::Finish()
{
  if (FHandle < 0)
    return;
  // The member is cleared first, so the destructor cannot close the same descriptor number again
  // after a throw, and a second Finish does nothing.
  const int handle = std::exchange(FHandle, -1);
  if (!FWritten) {
    ::close(handle);
    return;
  }
  const bool synced = SyncFileDescriptor(handle);
  // Saved at once, since the close may overwrite errno. The close runs even after a failed sync,
  // whose error is then the one reported.
  const int syncError = errno;
  const bool closed = CloseWrittenFile(handle);
  const int closeError = errno;
  if (!synced)
    throw EWriteError(SystemErrorText("write", syncError));
  if (!closed)
    throw EWriteError(SystemErrorText("write", closeError));
}

bool TFileStream::LockAgainstOtherWriters()
{
  int result;
  do
    result = ::flock(FHandle, LOCK_EX | LOCK_NB);
  while (result != 0 && errno == EINTR);
  return result == 0;
}

QString TFileStream::SystemErrorText(const char *action, int error) const
{
  // The three-argument arg fills all places in one pass, so a "%3" inside a file name stays as it
  // is.
  return QStringLiteral("Cannot %1 file \"%2\". %3")
      .arg(QLatin1String(action), FNameInErrors.isEmpty() ? FFileName : FNameInErrors, SysErrorMessage(error));
}

int32_t TFileStream::Read(void *_buffer, int32_t _count)
{
  auto *p = static_cast<char *>(_buffer);
  int32_t total = 0;
  // One read may deliver less than asked, so it repeats until the count is met or the file ends.
  while (total < _count) {
    const ssize_t n = ::read(FHandle, p + total, size_t(_count - total));
    if (n > 0)
      total += int32_t(n);
    else if (n == 0)
      break;
    else if (errno != EINTR)
      throw EReadError(SystemErrorText("read", errno));
  }
  return total;
}

int32_t TFileStream::Write(const void *_buffer, int32_t _count)
{
  // Set before the first attempt, so after a write that fails halfway Finish still syncs.
  FWritten = true;
  if (FaultStrikes(TFaultKind::Write))
    throw EWriteError(SystemErrorText("write", ENOSPC));
  const auto *p = static_cast<const char *>(_buffer);
  int32_t total = 0;
  while (total < _count) {
    const ssize_t n = ::write(FHandle, p + total, size_t(_count - total));
    if (n > 0)
      total += int32_t(n);
    else if (n == 0)
      break;
    else if (errno != EINTR)
      throw EWriteError(SystemErrorText("write", errno));
  }
  return total;
}

int64_t TFileStream::Seek(int64_t _offset, TSeekOrigin _origin)
{
  const int whence = _origin == soBeginning ? SEEK_SET : _origin == soCurrent ? SEEK_CUR : SEEK_END;
  const off_t result = ::lseek(FHandle, off_t(_offset), whence);
  if (result < 0)
    throw EStreamError(SystemErrorText("seek in", errno));
  return int64_t(result);
}

int64_t TFileStream::Size()
{
  struct stat info;
  if (::fstat(FHandle, &info) != 0)
    throw EStreamError(SystemErrorText("query", errno));
  return int64_t(info.st_size);
}

void TFileStream::SetSize(int64_t value)
{
  CheckedSeekTarget(value);
  FWritten = true;
  // ftruncate leaves the position alone: at 100 in a file cut to 40, the seek below moves it to
  // 40.
  int result;
  do
    result = ::ftruncate(FHandle, off_t(value));
  while (result != 0 && errno == EINTR);
  if (result != 0)
    throw EStreamError(SystemErrorText("resize", errno));
  // As the general stream: a position past the new end moves to it.
  if (Seek(0, soCurrent) > value)
    Seek(value, soBeginning);
}
