#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// An exclusive advisory lock (flock) on a file that also lists lines for the next holder, and that
// its holder removes when done. The kernel releases the lock when its holder ends, however it
// ends, so a holder stopped dead leaves the file, unlocked, with what it listed: the next holder
// reads it to clear up after it. A file removed by its holder while another process waits on it
// is never taken: a taker checks that the name still reaches the file it locked.
class TListingFileLock
{
public:
  enum class TTaking { Taken, HeldElsewhere, Failed };

  explicit TListingFileLock(const QString &path) : FPath(path) {}
  // Removes the file if taken (Release).
  ~TListingFileLock();
  TListingFileLock(const TListingFileLock &) = delete;
  TListingFileLock &operator=(const TListingFileLock &) = delete;

  // Takes the lock, making the file where none is; while another holds it, tries again until
  // timeoutMs have passed. Failed (errno set) when the file cannot be made or opened.
  TTaking Take(int timeoutMs);
  bool IsTaken() const { return FHandle >= 0; }
  const QString &FileName() const { return FPath; }

  // The lines listed, by this holder and by those before it.
  QList<QByteArray> Lines() const;
  // Lists one more line (without its end); false with errno set.
  bool AppendLine(const QByteArray &line);
  // Forgets every line; false with errno set.
  bool Clear();
  // Removes the file and lets the lock go.
  void Release();
  // Lets the lock go and leaves the file with its lines for the next holder.
  void Unlock();

private:
  QString FPath;
  int FHandle = -1;
};
