#pragma once

#include "platform/rtl/Exception.h"
#include "tools/write_kill/WriteKillModes.h"
#include "tools/write_kill/WriteKillTrials.h"

#include <gtest/gtest.h>

#include <iostream>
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

// The trials of a mode, made once; nullptr, with the test failed, when the mode is unknown or its
// probe cannot run.
inline std::unique_ptr<TWriteKillTrials> StartWriteKillTrials(const char *modeName)
{
  const TWriteKillMode *mode = FindWriteKillMode(QString::fromLatin1(modeName));
  if (!mode) {
    ADD_FAILURE() << "no write kill mode " << modeName;
    return nullptr;
  }
  try {
    return std::make_unique<TWriteKillTrials>(*mode, QStringLiteral(CARTEVA_WRITE_KILL_PROBE));
  } catch (const Exception &e) {
    ADD_FAILURE() << e.Message().toStdString();
    return nullptr;
  }
}

// Puts a fault at every file-system call of a mode's write in turn, through the shim preloaded
// into the probe (tools/write_kill/KillAtCallShim.cpp): a kill right before and right after the
// Nth rename, link, unlink, fsync and ftruncate, N = 1, 2, ... until the write has no Nth such
// call; then a disk that fills after 0, 1, 2, 4, ... bytes, until the write fits. Every kill leaves
// the old data or the new whole; a full disk leaves the old data and a failure, or the new data
// and success.
inline void ExpectEveryCallFaultLeavesOldOrNew(const char *modeName)
{
  const std::unique_ptr<TWriteKillTrials> trials = StartWriteKillTrials(modeName);
  ASSERT_NE(trials, nullptr);
  constexpr long MaxCalls = 400;
  const QString shim = QStringLiteral(CARTEVA_WRITE_KILL_SHIM);
  int struckCalls = 0;
  std::string tally;
  for (const char *call : {"rename", "link", "unlink", "fsync", "ftruncate"})
    for (const bool after : {false, true})
      for (long nth = 1; nth <= MaxCalls; ++nth) {
        const TWriteKillTrials::TCallResult result = trials->RunAtCall({call, nth, after}, shim);
        const std::string where = std::string(modeName) + ": kill " + (after ? "after " : "before ") + call + " " +
                                  std::to_string(nth);
        if (!result.Struck) {
          EXPECT_TRUE(result.Ended) << where;
          EXPECT_EQ(result.Outcome, TWriteKillTrials::TOutcome::New) << where;
          tally += " " + std::string(call) + (after ? " after " : " before ") + std::to_string(nth - 1);
          break;
        }
        ++struckCalls;
        EXPECT_NE(result.Outcome, TWriteKillTrials::TOutcome::Mixed) << where << "\n" << result.Summary.toStdString();
        ASSERT_LT(nth, MaxCalls) << where;
      }
  EXPECT_GT(struckCalls, 0) << modeName << ": the shim saw none of the calls";
  int fullDisks = 0, failedOnFullDisk = 0;
  for (long room = 0;; room = room == 0 ? 1 : room * 2) {
    const TWriteKillTrials::TCallResult result = trials->RunAtCall({"write", room, false}, shim);
    const std::string where = std::string(modeName) + ": disk full after " + std::to_string(room) + " bytes";
    EXPECT_EQ(result.Outcome, result.Ended ? TWriteKillTrials::TOutcome::New : TWriteKillTrials::TOutcome::Old)
        << where << "\n" << result.Summary.toStdString();
    if (!result.Struck)
      break;
    ++fullDisks;
    failedOnFullDisk += !result.Ended;
    ASSERT_LT(room, 1L << 30) << where;
  }
  EXPECT_GT(failedOnFullDisk, 0) << modeName << ": no full disk failed the write";
  std::cout << modeName << ": struck calls" << tally << "; " << fullDisks << " full disks, " << failedOnFullDisk
            << " failed the write\n";
}

// Opens the set while the probe's write stands still right before each of its file-system calls
// in turn (the Nth rename, link, unlink, fsync and ftruncate, N = 1, 2, ... until the write has
// no Nth such call): the opener reads the old data or the new whole, the write then ends, and the
// folder holds the new data whole, nothing of the writer's own removed by the opening. Openings
// read both the old data (before the switch) and the new (inside it, once it ends).
inline void ExpectEveryOpeningMidWriteFindsAWholeSet(const char *modeName)
{
  const std::unique_ptr<TWriteKillTrials> trials = StartWriteKillTrials(modeName);
  ASSERT_NE(trials, nullptr);
  constexpr long MaxCalls = 400;
  const QString shim = QStringLiteral(CARTEVA_WRITE_KILL_SHIM);
  int openedOld = 0, openedNew = 0;
  for (const char *call : {"rename", "link", "unlink", "fsync", "ftruncate"})
    for (long nth = 1; nth <= MaxCalls; ++nth) {
      const TWriteKillTrials::TOpenResult result = trials->OpenAtCall({call, nth, false}, shim);
      const std::string where = std::string(modeName) + ": opened at " + call + " " + std::to_string(nth);
      EXPECT_TRUE(result.Ended) << where;
      EXPECT_EQ(result.Left, TWriteKillTrials::TOutcome::New) << where << "\n" << result.Summary.toStdString();
      if (!result.Stopped)
        break;
      EXPECT_NE(result.Opened, TWriteKillTrials::TOutcome::Mixed) << where << "\n" << result.Summary.toStdString();
      openedOld += result.Opened == TWriteKillTrials::TOutcome::Old;
      openedNew += result.Opened == TWriteKillTrials::TOutcome::New;
      ASSERT_LT(nth, MaxCalls) << where;
    }
  EXPECT_GT(openedOld, 0) << modeName;
  EXPECT_GT(openedNew, 0) << modeName;
  std::cout << modeName << ": " << openedOld << " openings read the old data, " << openedNew << " the new\n";
}
