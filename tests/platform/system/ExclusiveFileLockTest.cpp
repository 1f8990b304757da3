/*
 * Lets several lock objects compete for one path and checks who gets it, how long a refused caller
 * waits and what is left on disk. A false TryLock has two meanings that only OpenError tells
 * apart: empty when another holds the lock, the system's text when the file could not be opened.
 */
#include "platform/system/ExclusiveFileLock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Each lock is its own open of the file, so two locks of one process exclude each other as two
// processes do.
TEST(ExclusiveFileLock, ExcludesASecondHolderUntilTheFirstGoes)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("group.lock"));
  auto first = std::make_unique<TExclusiveFileLock>(path);
  ASSERT_TRUE(first->TryLock(0));
  EXPECT_TRUE(QFileInfo(path).isFile());
  // No right for group or others may be set on the new lock file.
  EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
            QFile::Permissions());

  TExclusiveFileLock second(path);
  QElapsedTimer waited;
  waited.start();
  EXPECT_FALSE(second.TryLock(50));
  EXPECT_GE(waited.elapsed(), 50);
  EXPECT_EQ(second.OpenError(), QString());  // held, not unopenable

  first.reset();
  EXPECT_TRUE(second.TryLock(0));
  EXPECT_EQ(QFileInfo(path).size(), 0);
}

TEST(ExclusiveFileLock, RefusesALinkAndAMissingFolder)
{
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("target"));
  const QString link = dir.filePath(QStringLiteral("group.lock"));
  // The link's target does not exist, so an open that followed the link would create it; the check
  // below shows that none did.
  ASSERT_TRUE(QFile::link(target, link));
  TExclusiveFileLock throughLink(link);
  EXPECT_FALSE(throughLink.TryLock(0));
  EXPECT_EQ(throughLink.OpenError(), QStringLiteral("Too many levels of symbolic links"));
  EXPECT_FALSE(QFileInfo::exists(target));
  TExclusiveFileLock inMissingFolder(dir.filePath(QStringLiteral("missing/group.lock")));
  EXPECT_FALSE(inMissingFolder.TryLock(0));
  EXPECT_EQ(inMissingFolder.OpenError(), QStringLiteral("No such file or directory"));
}
