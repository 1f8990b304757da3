#pragma once

#include "tools/write_kill/WriteKillModes.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <random>

// Kill trials of one mode: each prepares the old data in a temporary folder, starts the probe
// (write_kill_probe <mode> <folder>) on it, kills it (SIGKILL, by its process id) at a random
// instant of its write and sums up what a reader then finds. Made once per mode: the old and new
// data are summed up in-process and the probe's write is timed unkilled, which also checks that
// the probe writes what the mode writes in-process.
class TWriteKillTrials
{
public:
  enum class TOutcome { Old, New, Mixed };
  struct TResult
  {
    TOutcome Outcome;
    // What the reader found; for a mixed outcome the text to show.
    QByteArray Summary;
    std::chrono::microseconds KilledAfter;
  };

  // Raises (Exception) when the probe cannot run or its unkilled write differs from the mode's.
  TWriteKillTrials(const TWriteKillMode &mode, const QString &probePath);

  TResult RunOne(std::mt19937 &random) const;
  std::chrono::microseconds WriteTime() const { return FWriteTime; }

private:
  // Starts the probe on the folder and kills it after the delay counted from the start of its
  // write (never, for a negative delay); the time from that start to its end.
  std::chrono::microseconds runProbe(const QString &folder, std::chrono::microseconds killAfter) const;

  const TWriteKillMode &FMode;
  QString FProbePath;
  QByteArray FOldSummary;
  QByteArray FNewSummary;
  std::chrono::microseconds FWriteTime{0};
};
