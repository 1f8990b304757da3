#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

// Another program holding an SQLite file locked, as a collection tool that writes it does: the
// sqlite3 shell (scripts/deps.sh installs it) in an exclusive transaction, which it ends after the
// time given. Readers of the file meanwhile get "database is locked" unless they wait.
class TSQLiteLockHolder
{
public:
  TSQLiteLockHolder(const QString &_database, int _holdMs)
  {
    const QString marker = FFolder.filePath(QStringLiteral("locked"));
    FShell.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), _database});
    if (!FShell.waitForStarted(10000))
      return;
    // The shell runs its commands in order: the marker appears once the lock is held.
    FShell.write(QStringLiteral("BEGIN EXCLUSIVE;\n.shell touch '%1'\n.shell sleep %2\nCOMMIT;\n")
                     .arg(marker, QString::number(_holdMs / 1000.0, 'f', 3))
                     .toUtf8());
    // Nothing runs an event loop here: the commands go out now, and the end of input after them.
    FShell.waitForBytesWritten(10000);
    FShell.closeWriteChannel();
    const QDeadlineTimer deadline(10000);
    while (!QFile::exists(marker) && FShell.state() == QProcess::Running && !deadline.hasExpired())
      QThread::msleep(10);
    FLocked = QFile::exists(marker);
  }
  ~TSQLiteLockHolder()
  {
    // Its end releases the lock; a sleep it started ends by itself.
    if (FShell.state() != QProcess::NotRunning) {
      FShell.kill();
      FShell.waitForFinished(10000);
    }
  }
  TSQLiteLockHolder(const TSQLiteLockHolder &) = delete;
  TSQLiteLockHolder &operator=(const TSQLiteLockHolder &) = delete;

  // Whether the shell took the lock.
  bool Locked() const { return FLocked; }
  // Whether the shell ended its transaction and itself, without an error, within the time.
  bool Released(int _timeoutMs)
  {
    return (FShell.state() == QProcess::NotRunning || FShell.waitForFinished(_timeoutMs)) &&
           FShell.exitStatus() == QProcess::NormalExit && FShell.exitCode() == 0;
  }

private:
  QTemporaryDir FFolder;
  QProcess FShell;
  bool FLocked = false;
};
