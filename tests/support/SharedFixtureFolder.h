#pragma once

// A fixture folder that takes long to make (a script writing databases and reference pictures),
// made once per build tree and then copied into each test program's own temporary folder. Every
// test runs in its own process, so without the shared copy each test would make it again.
//
// The shared folder is named by a key of what it is made from (a change of the maker makes a new
// one), is made under a lock file so that programs started together wait for one maker, and is
// made under a temporary name renamed into place only when the maker succeeded: a folder that
// exists is whole, and an interrupted making is redone by the next program.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QString>

#include <functional>

// Copies what _from holds into _to with its modes and owners (cp -a: a copy made file by file is
// ten times slower on a folder of a thousand small files); false when the copy failed.
inline bool GisTestCopyFolderFiles(const QString &_from, const QString &_to)
{
  QProcess copy;
  copy.start(QStringLiteral("cp"), {QStringLiteral("-a"), _from + QStringLiteral("/."), _to});
  return copy.waitForFinished(600000) && copy.exitStatus() == QProcess::NormalExit && copy.exitCode() == 0;
}

// Makes the shared folder _key under _root unless it is there (_make fills the folder it is given
// and answers the empty text, else why it failed), then copies it into _target. The empty text on
// success, else why not.
inline QString GisTestCopySharedFixtureFolder(const QString &_root, const QString &_key,
                                              const std::function<QString(const QString &)> &_make,
                                              const QString &_target)
{
  if (!QDir().mkpath(_root))
    return QStringLiteral("cannot make ") + _root;
  const QString shared = QDir(_root).filePath(_key);
  {
    QLockFile lock(shared + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);  // a maker may take minutes; a dead one's lock is still taken over
    if (!lock.lock())
      return QStringLiteral("cannot lock ") + shared;
    if (!QFileInfo::exists(shared)) {
      const QString making = shared + QStringLiteral(".making");
      QDir(making).removeRecursively();
      if (!QDir().mkpath(making))
        return QStringLiteral("cannot make ") + making;
      const QString failure = _make(making);
      if (!failure.isEmpty()) {
        QDir(making).removeRecursively();
        return failure;
      }
      if (!QDir().rename(making, shared))
        return QStringLiteral("cannot rename ") + making;
    }
  }
  return GisTestCopyFolderFiles(shared, _target) ? QString() : QStringLiteral("cannot copy ") + shared;
}
