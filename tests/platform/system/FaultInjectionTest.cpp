/*
 * Tests the fault injection by itself, so that tests of file code can build on it. A TArmedFault
 * sets, for its scope, the kind of call to fail, the first call to hit, whether the work is still
 * done and how many calls in a row fail. FaultStrikes counts a call and says whether it fails;
 * FaultStruck says whether one has. The first tests ask these directly, the later ones go through
 * real file functions and compare the answer, errno and the disk.
 */
#include "platform/system/FaultInjection.h"
#include "platform/system/FileSwitch.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

#include <gtest/gtest.h>

TEST(FaultInjection, StrikesOnlyTheArmedCallOfTheArmedKindAndOnlyOnce)
{
  // Armed for the third rename: the write is not counted, two renames pass, the third is struck
  // and the fourth passes again.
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
    // No call is made while armed, so the fault is not used up and only the end of the scope can
    // disarm it.
    TArmedFault fault(TFaultKind::Sync, 1);
  }
  EXPECT_FALSE(FaultStrikes(TFaultKind::Sync));
  EXPECT_FALSE(FaultStruck());
}

TEST(FaultInjection, StrikesTheGivenNumberOfCallsInARow)
{
  // Starting at call 2 for 3 calls strikes calls 2, 3 and 4; calls 1, 5 and 6 pass.
  TArmedFault fault(TFaultKind::Write, 2, TFaultOutcome::NotDone, 3);
  const bool expected[] = {false, true, true, true, false, false};
  for (std::size_t call = 0; call < std::size(expected); ++call)
    EXPECT_EQ(FaultStrikes(TFaultKind::Write), expected[call]) << call;
  EXPECT_TRUE(FaultStruck());
}

// A struck rename or link is carried out or not, as armed, and answers an error either way; read
// from the disk, it counts as done exactly when it was carried out.
TEST(FaultInjection, AStruckNameOperationIsDoneOrNotAsArmed)
{
  using TOperation = std::function<bool(const QString &, const QString &)>;
  struct TCase
  {
    const char *Name;
    TOperation Operation;
    // The variant that looks at the disk after an error before it answers.
    TOperation FindingDone;
    // A link leaves the first name in place, a rename takes it away.
    bool KeepsTheFirstName;
  };
  const TCase cases[] = {
      {"rename", [](const QString &_from, const QString &_to) { return RenameFileOver(_from, _to); },
       [](const QString &_from, const QString &_to) { return RenameFileOverOrFindDone(_from, _to); }, false},
      {"link", [](const QString &_from, const QString &_to) { return LinkFileAs(_from, _to); },
       [](const QString &_from, const QString &_to) { return LinkFileAsOrFindDone(_from, _to); }, true},
  };
  for (const TCase &c : cases)
    for (const TFaultOutcome outcome : {TFaultOutcome::NotDone, TFaultOutcome::Done})
      for (const bool findingDone : {false, true}) {
        const bool done = outcome == TFaultOutcome::Done;
        SCOPED_TRACE(std::string(c.Name) + (done ? " done" : " not done") +
                     (findingDone ? ", read from the disk" : ""));
        QTemporaryDir dir;
        const QString from = dir.filePath(QStringLiteral("from")), to = dir.filePath(QStringLiteral("to"));
        QFile file(from);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        errno = 0;
        {
          TArmedFault fault(TFaultKind::Rename, 1, outcome);
          // Only the variant that reads the disk, after work that was done, answers true. A plain
          // rename that was done still answers false with EIO, though the new name exists.
          EXPECT_EQ((findingDone ? c.FindingDone : c.Operation)(from, to), findingDone && done);
        }
        if (!(findingDone && done))
          EXPECT_EQ(errno, EIO);
        EXPECT_EQ(QFile::exists(to), done);
        EXPECT_EQ(QFile::exists(from), !done || c.KeepsTheFirstName);
      }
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
    // Position 0 strikes no call, so the first round is an ordinary close through the same code.
    // Clearing errno makes the 0 expected there meaningful.
    errno = 0;
    EXPECT_EQ(CloseWrittenFile(fd), !struck);
    EXPECT_EQ(errno, struck ? EDQUOT : 0);
    // F_GETFD fails on a closed descriptor, so a caller must not close it again after a failure.
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
    EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("f"))).size(), struck ? 0 : 3);
  }
}
