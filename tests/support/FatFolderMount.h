#pragma once

#include "tests/support/TestServerProcess.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/vfs.h>

// A folder on a FAT drive that the test mounts itself with FUSE (fusefat, on an image mkfs.vfat
// makes): it ignores letter case, keeps one spelling of each name, refuses hard links (EPERM)
// and numbers files by name, as USB drives and shares do. The kernel caches no names of it: its
// cache compares names with case, the drive without. A file removed while open goes at once
// (else FUSE keeps it as a hidden name until it is closed, which listings would show). Error() says why there is none; a test
// fails on it, never skips (scripts/deps.sh installs fusefat, fuse and dosfstools).
class TFatFolderMount
{
public:
  TFatFolderMount()
  {
    const QString image = FWork.filePath(QStringLiteral("drive.img"));
    const QString log = FWork.filePath(QStringLiteral("mount.log"));
    const QString mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.vfat"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    const QString fusefat = QStandardPaths::findExecutable(QStringLiteral("fusefat"));
    if (!FWork.isValid() || mkfs.isEmpty() || fusefat.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("fusermount")).isEmpty()) {
      FError = QStringLiteral("mkfs.vfat, fusefat and fusermount are needed (scripts/deps.sh installs them)");
      return;
    }
    QFile drive(image);
    if (!drive.open(QIODevice::WriteOnly) || !drive.resize(8 << 20)) {
      FError = QStringLiteral("cannot make the drive image");
      return;
    }
    drive.close();
    QDir(FWork.path()).mkdir(QStringLiteral("drive"));
    if (GisTestRun(mkfs, {image}, log, 30000) != 0) {
      FError = QStringLiteral("mkfs.vfat failed");
      return;
    }
    FDaemon = GisTestSpawn(fusefat, {QStringLiteral("-f"), QStringLiteral("-o"), QStringLiteral("rw+,hard_remove,entry_timeout=0,attr_timeout=0,negative_timeout=0"), image, Path()},
                           log, SIGTERM);
    for (int waited = 0; waited < 10000 && !mounted(); waited += 20)
      QThread::msleep(20);
    if (!mounted())
      FError = QStringLiteral("fusefat did not mount the drive (is /dev/fuse there?)");
  }
  ~TFatFolderMount()
  {
    if (mounted())
      GisTestRun(QStandardPaths::findExecutable(QStringLiteral("fusermount")), {QStringLiteral("-u"), Path()},
                 FWork.filePath(QStringLiteral("mount.log")), 10000);
    GisTestStopProcess(FDaemon, SIGTERM, 5000);
  }
  TFatFolderMount(const TFatFolderMount &) = delete;
  TFatFolderMount &operator=(const TFatFolderMount &) = delete;

  const QString &Error() const { return FError; }
  QString Path() const { return FWork.filePath(QStringLiteral("drive")); }

private:
  bool mounted() const
  {
    constexpr long FuseMagic = 0x65735546;
    struct statfs info;
    return statfs(QFile::encodeName(Path()).constData(), &info) == 0 && long(info.f_type) == FuseMagic;
  }

  QTemporaryDir FWork;
  QString FError;
  pid_t FDaemon = -1;
};
