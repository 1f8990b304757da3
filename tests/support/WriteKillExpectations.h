#pragma once

#include "platform/rtl/Exception.h"
#include "tools/write_kill/WriteKillModes.h"
#include "tools/write_kill/WriteKillTrials.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

// Runs kill trials of a mode of tools/write_kill (the probe killed at random instants of its
// write): every reader finds the old or the new data complete, and kills landed both before and
// after the commit point. The instants are drawn from a write timed before the trials; a machine
// that slows down after that timing can put every kill before the commit point, so trials that
// leave one side unmet are followed by as many more, from a write timed again.
inline void ExpectKilledWritesLeaveOldOrNew(const char *modeName, int trialsRun)
{
  const TWriteKillMode *mode = FindWriteKillMode(QString::fromLatin1(modeName));
  ASSERT_NE(mode, nullptr) << modeName;
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE(testing::Message() << modeName << ", seed " << seed);
  std::mt19937 random(seed);
  constexpr int TimedRounds = 2;
  int old = 0, written = 0;
  for (int round = 0; round < TimedRounds && (old == 0 || written == 0); ++round) {
    std::unique_ptr<TWriteKillTrials> trials;
    try {
      trials = std::make_unique<TWriteKillTrials>(*mode, QStringLiteral(CARTEVA_WRITE_KILL_PROBE));
    } catch (const Exception &e) {
      FAIL() << e.Message().toStdString();
    }
    for (int trial = 0; trial < trialsRun; ++trial) {
      const TWriteKillTrials::TResult result = trials->RunOne(random);
      old += result.Outcome == TWriteKillTrials::TOutcome::Old;
      written += result.Outcome == TWriteKillTrials::TOutcome::New;
      EXPECT_NE(result.Outcome, TWriteKillTrials::TOutcome::Mixed)
          << "killed after " << result.KilledAfter.count() << " us: " << result.Summary.toStdString();
    }
  }
  EXPECT_GT(old, 0);
  EXPECT_GT(written, 0);
}
