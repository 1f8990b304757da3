#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>

// A folder on a small memory file system (tmpfs) that the test mounts itself and unmounts at the
// end: a write past its room fails with ENOSPC, as on a full disk. Mounting takes the right to
// mount (the suite runs with it); Error() says why there is none, and a test fails on it, never
// skips.
class TSmallTmpfs
{
public:
  explicit TSmallTmpfs(qint64 _bytes)
  {
    if (!FWork.isValid() || !QDir(FWork.path()).mkdir(QStringLiteral("disk"))) {
      FError = QStringLiteral("cannot make the mount point");
      return;
    }
    const QByteArray options = "size=" + QByteArray::number(_bytes) + ",mode=0755";
    if (::mount("tmpfs", QFile::encodeName(Path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0)
      FError = QStringLiteral("cannot mount a tmpfs: ") + QString::fromLocal8Bit(std::strerror(errno));
    else
      FMounted = true;
  }
  ~TSmallTmpfs()
  {
    if (FMounted)
      ::umount2(QFile::encodeName(Path()).constData(), MNT_DETACH);
  }
  TSmallTmpfs(const TSmallTmpfs &) = delete;
  TSmallTmpfs &operator=(const TSmallTmpfs &) = delete;

  const QString &Error() const { return FError; }
  QString Path() const { return FWork.filePath(QStringLiteral("disk")); }

private:
  QTemporaryDir FWork;
  QString FError;
  bool FMounted = false;
};
