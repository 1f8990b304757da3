#pragma once

#include <QString>

// An exclusive advisory lock held by the kernel on a lock file, between processes of the user.
// Taking it writes nothing to the disk (a lock that writes its holder into the file must also
// sync it, which costs a disk round trip on every start), and the kernel releases it when the
// holder closes it or ends, however it ends, so no stale lock is ever left behind. The file
// stays in place, empty.
class TExclusiveFileLock
{
public:
  explicit TExclusiveFileLock(const QString &path);
  ~TExclusiveFileLock();
  TExclusiveFileLock(const TExclusiveFileLock &) = delete;
  TExclusiveFileLock &operator=(const TExclusiveFileLock &) = delete;

  // Takes the lock, trying again until timeoutMs have passed; false when another holder keeps it
  // or the file cannot be opened (made with rights for the owner alone; a link is not followed).
  bool TryLock(int timeoutMs);
  const QString &FileName() const { return FPath; }
  // After a TryLock that failed: why the file could not be opened (the system's text), or empty
  // when it was open and another holder kept the lock.
  const QString &OpenError() const { return FOpenError; }

private:
  QString FPath;
  QString FOpenError;
  int FHandle = -1;
};
