/*
 * Takes an exclusive flock on a file created on demand, trying without blocking and sleeping
 * between tries until a deadline. The descriptor from the first successful open is kept for later
 * attempts and closed only by the destructor, which ends the lock.
 */
#include "platform/system/ExclusiveFileLock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr int RetryPauseMs = 10;

} // namespace

TExclusiveFileLock::TExclusiveFileLock(const QString &path) : FPath(path) {}

TExclusiveFileLock::~TExclusiveFileLock()
{
  // Closing the descriptor releases the lock.
  if (FHandle >= 0)
    ::close(FHandle);
}

bool TExclusiveFileLock::TryLock(int timeoutMs)
{
  if (FHandle < 0) {
    const QByteArray name = QFile::encodeName(FPath);
    if (name.isEmpty()) {
      FOpenError = QStringLiteral("no file name");
      return false;
    }
    FHandle = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (FHandle < 0) {
      FOpenError = QString::fromLocal8Bit(std::strerror(errno));
      return false;
    }
    FOpenError.clear();
  }
  const QDeadlineTimer deadline(timeoutMs);
  for (;;) {
    if (::flock(FHandle, LOCK_EX | LOCK_NB) == 0)
      return true;
    if (errno == EINTR)
      continue;
    // The deadline is looked at only after a failed try, so a timeout of 0 still makes one
    // attempt.
    if (errno != EWOULDBLOCK || deadline.hasExpired())
      return false;
    QThread::msleep(RetryPauseMs);
  }
}
