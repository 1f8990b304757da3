#include "platform/system/FaultInjection.h"
#include "platform/system/FileSwitch.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

TEST(FaultInjection, StrikesOnlyTheArmedCallOfTheArmedKindAndOnlyOnce)
{
  TArmedFault fault(TFaultKind::Rename, 3);
  EXPECT_FALSE(FaultStrikes(TFaultKind::Write));
  EXPECT_FALSE(FaultStrikes(TFaultKind::Rename));
  EXPECT_FALSE(FaultStrikes(TFaultKind::Rename));
  EXPECT_FALSE(FaultStruck());
  EXPECT_TRUE(FaultStrikes(TFaultKind::Rename));
  EXPECT_TRUE(FaultStruck());
  EXPECT_FALSE(FaultStrikes(TFaultKind::Rename));
}

TEST(FaultInjection, LeavingTheScopeDisarms)
{
  {
    TArmedFault fault(TFaultKind::Sync, 1);
  }
  EXPECT_FALSE(FaultStrikes(TFaultKind::Sync));
  EXPECT_FALSE(FaultStruck());
}

// A struck close loses the file's bytes and answers EDQUOT, as a network file system or a full
// quota does; the descriptor is gone either way.
TEST(FaultInjection, AStruckCloseLosesTheBytesAndSaysSo)
{
  QTemporaryDir dir;
  const QByteArray name = QFile::encodeName(dir.filePath(QStringLiteral("f")));
  for (const bool struck : {false, true}) {
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "abc", 3), 3);
    const TArmedFault fault(TFaultKind::Close, struck ? 1 : 0);
    errno = 0;
    EXPECT_EQ(CloseWrittenFile(fd), !struck);
    EXPECT_EQ(errno, struck ? EDQUOT : 0);
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
    EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("f"))).size(), struck ? 0 : 3);
  }
}
