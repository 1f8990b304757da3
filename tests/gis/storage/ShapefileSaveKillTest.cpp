#include "platform/rtl/Exception.h"
#include "tools/write_kill/WriteKillModes.h"
#include "tools/write_kill/WriteKillTrials.h"

#include <gtest/gtest.h>

// A shapefile save killed at random instants (tools/write_kill): every reopen finds the old or the
// new data complete. tools' write_kill_runner runs a few hundred of these.

TEST(ShapefileSaveKill, EveryKilledSaveLeavesTheOldOrTheNewDataComplete)
{
  constexpr int trialsRun = 40;
  const TWriteKillMode *mode = FindWriteKillMode(QStringLiteral("shapefile-save"));
  ASSERT_NE(mode, nullptr);
  std::unique_ptr<TWriteKillTrials> trials;
  try {
    trials = std::make_unique<TWriteKillTrials>(*mode, QStringLiteral(CARTEVA_WRITE_KILL_PROBE));
  } catch (const Exception &e) {
    FAIL() << e.Message().toStdString();
  }
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 random(seed);
  int old = 0, written = 0;
  for (int trial = 0; trial < trialsRun; ++trial) {
    const TWriteKillTrials::TResult result = trials->RunOne(random);
    old += result.Outcome == TWriteKillTrials::TOutcome::Old;
    written += result.Outcome == TWriteKillTrials::TOutcome::New;
    EXPECT_NE(result.Outcome, TWriteKillTrials::TOutcome::Mixed)
        << "killed after " << result.KilledAfter.count() << " us: " << result.Summary.toStdString();
  }
  // Kills before and after the commit point both happened, or the trials tried too little.
  EXPECT_GT(old, 0);
  EXPECT_GT(written, 0);
}
