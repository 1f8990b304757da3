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
  EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
            QFile::Permissions());

  TExclusiveFileLock second(path);
  QElapsedTimer waited;
  waited.start();
  EXPECT_FALSE(second.TryLock(50));
  EXPECT_GE(waited.elapsed(), 50);

  first.reset();
  EXPECT_TRUE(second.TryLock(0));
  EXPECT_EQ(QFileInfo(path).size(), 0);
}

TEST(ExclusiveFileLock, RefusesALinkAndAMissingFolder)
{
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("target"));
  const QString link = dir.filePath(QStringLiteral("group.lock"));
  ASSERT_TRUE(QFile::link(target, link));
  EXPECT_FALSE(TExclusiveFileLock(link).TryLock(0));
  EXPECT_FALSE(QFileInfo::exists(target));
  EXPECT_FALSE(TExclusiveFileLock(dir.filePath(QStringLiteral("missing/group.lock"))).TryLock(0));
}
