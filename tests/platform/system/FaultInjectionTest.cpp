#include "platform/system/FaultInjection.h"

#include "platform/system/FileSwitch.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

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

TEST(FaultInjection, StrikesTheGivenNumberOfCallsInARow)
{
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
    TOperation FindingDone;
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
          EXPECT_EQ((findingDone ? c.FindingDone : c.Operation)(from, to), findingDone && done);
        }
        if (!(findingDone && done))
          EXPECT_EQ(errno, EIO);
        EXPECT_EQ(QFile::exists(to), done);
        EXPECT_EQ(QFile::exists(from), !done || c.KeepsTheFirstName);
      }
}
