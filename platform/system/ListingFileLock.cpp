/*
 * Holds an exclusive flock on a file and keeps lines of text in it. Take must succeed before
 * Lines, AppendLine and Clear can reach the file, as they work through the descriptor it stores.
 * Release, which the destructor also calls, removes the file; Unlock gives up the lock but leaves
 * the file and its lines in place.
 */
#include "platform/system/ListingFileLock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int RetryPauseMs = 10;

// Whether the name still reaches the open file: a holder may have removed it between our open
// and our lock.
bool nameReaches(const QByteArray &name, int handle)
{
  struct stat named, opened;
  return ::stat(name.constData(), &named) == 0 && ::fstat(handle, &opened) == 0 && named.st_dev == opened.st_dev &&
         named.st_ino == opened.st_ino;
}

} // namespace

TListingFileLock::~TListingFileLock() { Release(); }

TListingFileLock::TTaking TListingFileLock::Take(int timeoutMs)
{
  if (IsTaken())
    return TTaking::Taken;
  const QByteArray name = QFile::encodeName(FPath);
  const QDeadlineTimer deadline(timeoutMs);
  for (;;) {
    const int handle = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (handle < 0) {
      if (errno == EINTR)
        continue;
      return TTaking::Failed;
    }
    int locked;
    do
      locked = ::flock(handle, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    // If a holder removes the file after this open, the lock lands on an inode without a name,
    // while another process can create and lock a new file under that name. Comparing the two
    // keeps both from counting as holder.
    if (locked == 0 && nameReaches(name, handle)) {
      FHandle = handle;
      return TTaking::Taken;
    }
    // close may change errno, so the reason flock gave is saved first.
    const int error = errno;
    ::close(handle);
    if (locked == 0)
      continue;  // taken on a file its holder had removed: the name now reaches another
    if (error != EWOULDBLOCK) {
      errno = error;
      return TTaking::Failed;
    }
    if (deadline.hasExpired())
      return TTaking::HeldElsewhere;
    QThread::msleep(RetryPauseMs);
  }
}

QList<QByteArray> TListingFileLock::Lines() const
{
  QByteArray text;
  char buffer[4096];
  for (off_t offset = 0;;) {
    const ssize_t got = IsTaken() ? ::pread(FHandle, buffer, sizeof buffer, offset) : 0;
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    text.append(buffer, got);
    offset += got;
  }
  QList<QByteArray> lines = text.split('\n');
  // The newline after the last line leaves an empty piece: "a\nb\n" splits into "a", "b" and "",
  // and the last is dropped here.
  lines.removeAll(QByteArray());
  return lines;
}

bool TListingFileLock::AppendLine(const QByteArray &line)
{
  if (!IsTaken()) {
    errno = EBADF;
    return false;
  }
  const QByteArray text = line + '\n';
  if (::lseek(FHandle, 0, SEEK_END) < 0)
    return false;
  // write may take fewer bytes than asked: if it takes 4 of 10, the next round sends the 6 from
  // offset 4.
  for (qsizetype done = 0; done < text.size();) {
    const ssize_t wrote = ::write(FHandle, text.constData() + done, size_t(text.size() - done));
    if (wrote < 0 && errno == EINTR)
      continue;
    if (wrote <= 0) {
      if (wrote == 0)
        errno = ENOSPC;
      return false;
    }
    done += wrote;
  }
  return true;
}

bool TListingFileLock::Clear()
{
  if (!IsTaken()) {
    errno = EBADF;
    return false;
  }
  return ::ftruncate(FHandle, 0) == 0;
}

void TListingFileLock::Release()
{
  if (!IsTaken())
    return;
  // Removed while still held, so that no one takes the lock on a file on its way out.
  ::unlink(QFile::encodeName(FPath).constData());
  Unlock();
}

void TListingFileLock::Unlock()
{
  if (!IsTaken())
    return;
  ::close(FHandle);
  FHandle = -1;
}
