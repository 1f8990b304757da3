#pragma once

#include "tools/write_kill/WriteKillModes.h"

#include <QByteArray>
#include <QList>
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

  // A fault at a chosen file-system call of the write, through the shim preloaded into the probe
  // (KillAtCallShim.cpp): the Nth rename, link, unlink, fsync or ftruncate, killed right before
  // or right after it; or "write" with Nth the bytes that fit before the disk is full.
  struct TCallFault
  {
    const char *Call;
    long Nth;
    bool After;
  };
  struct TCallResult
  {
    TOutcome Outcome;
    bool Struck;  // the call came (else the write ran to its end untouched)
    bool Ended;   // the probe's write ended and reported success
    QByteArray Summary;
  };
  TCallResult RunAtCall(const TCallFault &fault, const QString &shimPath) const;

private:
  struct TProbeRun
  {
    std::chrono::microseconds Took;
    bool Ended;
    bool Struck;
  };
  // Starts the probe on the folder, with the extra environment entries, and kills it after the
  // delay counted from the start of its write (never, for a negative delay).
  TProbeRun runProbe(const QString &folder, std::chrono::microseconds killAfter,
                     const QList<QByteArray> &environment = {}) const;

  const TWriteKillMode &FMode;
  QString FProbePath;
  QByteArray FOldSummary;
  QByteArray FNewSummary;
  std::chrono::microseconds FWriteTime{0};
};
