#pragma once

#include "tools/write_kill/WriteKillModes.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <random>

#include <sys/types.h>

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

  // The probe stopped (SIGSTOP) right before the Nth such call of its write while this process
  // opens the set (as TGIS_LayerPixel::Open does: the mode's summary), then let go: what the
  // opener read, leaving out the names a live writer keeps beside the set, and what the folder
  // holds once the probe ended.
  struct TOpenResult
  {
    TOutcome Opened;
    TOutcome Left;
    bool Stopped;  // the call came and the probe stood still at it
    bool Ended;    // the probe's write ended and reported success
    QByteArray Summary;
  };
  TOpenResult OpenAtCall(const TCallFault &fault, const QString &shimPath) const;

private:
  struct TProbeRun
  {
    std::chrono::microseconds Took;
    bool Ended;
    bool Struck;
  };
  // Starts the probe on the folder, with the extra environment entries, and kills it after the
  // delay counted from the start of its write (never, for a negative delay).
  // With duringWrite, that is called (with the probe's id and the read end of its output) once
  // the write begins, instead of the kill.
  TProbeRun runProbe(const QString &folder, std::chrono::microseconds killAfter,
                     const QList<QByteArray> &environment = {},
                     const std::function<void(pid_t, int)> &duringWrite = {}) const;
  TOutcome outcomeOf(const QByteArray &summary) const;

  const TWriteKillMode &FMode;
  QString FProbePath;
  QByteArray FOldSummary;
  QByteArray FNewSummary;
  std::chrono::microseconds FWriteTime{0};
};
