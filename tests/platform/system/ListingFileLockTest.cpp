#include "platform/system/ListingFileLock.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using TTaking = TListingFileLock::TTaking;

// A holder in another process keeps the lock while it lives; stopped dead, it leaves the file and
// its lines, and the next holder takes the lock and reads them. Done, that holder removes the file.
TEST(ListingFileLock, AHolderStoppedDeadLeavesItsLinesToTheNext)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("set~lock"));
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    ::close(ready[0]);
    TListingFileLock lock(path);
    const bool listed = lock.Take(0) == TTaking::Taken && lock.AppendLine("map.png") && lock.AppendLine("map.pgw");
    (void)!::write(ready[1], listed ? "y" : "n", 1);
    ::pause();  // until killed: no destructor runs
    ::_exit(0);
  }
  ::close(ready[1]);
  char said = 0;
  ASSERT_EQ(::read(ready[0], &said, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(said, 'y');

  TListingFileLock next(path);
  EXPECT_EQ(next.Take(0), TTaking::HeldElsewhere);
  EXPECT_EQ(next.Take(50), TTaking::HeldElsewhere);
  ::kill(holder, SIGKILL);
  ASSERT_EQ(::waitpid(holder, nullptr, 0), holder);

  ASSERT_EQ(next.Take(0), TTaking::Taken);
  EXPECT_EQ(next.Lines(), (QList<QByteArray>{"map.png", "map.pgw"}));
  ASSERT_TRUE(next.Clear());
  ASSERT_TRUE(next.AppendLine("map.tab"));
  EXPECT_EQ(next.Lines(), QList<QByteArray>{"map.tab"});
  next.Release();
  EXPECT_FALSE(QFileInfo::exists(path));
}

// A taker that waited on the file its holder then removed locks a file of its own, never the
// removed one: two holders never both believe they hold the set.
TEST(ListingFileLock, ATakerNeverHoldsARemovedFile)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("set~lock"));
  TListingFileLock first(path);
  ASSERT_EQ(first.Take(0), TTaking::Taken);
  TListingFileLock second(path);
  EXPECT_EQ(second.Take(0), TTaking::HeldElsewhere);
  first.Release();
  EXPECT_FALSE(QFileInfo::exists(path));
  ASSERT_EQ(second.Take(0), TTaking::Taken);
  EXPECT_TRUE(QFileInfo::exists(path));
  TListingFileLock third(path);
  EXPECT_EQ(third.Take(0), TTaking::HeldElsewhere);
  second.Unlock();
  EXPECT_TRUE(QFileInfo::exists(path)) << "let go without removal, the file stays for the next";
  EXPECT_EQ(third.Take(0), TTaking::Taken);
}

TEST(ListingFileLock, FailsWhereNoFileCanBeMade)
{
  QTemporaryDir dir;
  TListingFileLock lock(dir.filePath(QStringLiteral("missing/set~lock")));
  EXPECT_EQ(lock.Take(0), TTaking::Failed);
  EXPECT_FALSE(lock.AppendLine("x"));
}
