#include "tools/write_kill/WriteKillTrials.h"

#include "platform/rtl/Exception.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>
#include <unistd.h>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

// How long the probe may take to start or to write before the trial gives up on it.
constexpr int probeTimeoutMs = 120000;

QByteArray summaryOfFreshFolder(const TWriteKillMode &mode, bool written)
{
  QTemporaryDir folder;
  mode.Prepare(folder.path());
  if (written)
    mode.Write(folder.path());
  return mode.Summary(folder.path());
}

// Waits for the probe's byte saying that its write begins; false when it ended or took too long.
bool waitForWriteStart(int fd)
{
  pollfd ready{fd, POLLIN, 0};
  char byte = 0;
  return ::poll(&ready, 1, probeTimeoutMs) == 1 && ::read(fd, &byte, 1) == 1;
}

} // namespace

TWriteKillTrials::TWriteKillTrials(const TWriteKillMode &mode, const QString &probePath)
    : FMode(mode), FProbePath(probePath)
{
  FOldSummary = summaryOfFreshFolder(mode, false);
  FNewSummary = summaryOfFreshFolder(mode, true);
  if (FOldSummary == FNewSummary)
    throw Exception(QStringLiteral("mode %1: the write changes nothing a reader sees").arg(mode.Name));
  QTemporaryDir folder;
  mode.Prepare(folder.path());
  FWriteTime = runProbe(folder.path(), std::chrono::microseconds(-1)).Took;
  if (mode.Summary(folder.path()) != FNewSummary)
    throw Exception(QStringLiteral("mode %1: the probe's write differs from the mode's").arg(mode.Name));
}

TWriteKillTrials::TProbeRun TWriteKillTrials::runProbe(const QString &folder, std::chrono::microseconds killAfter,
                                                       const QList<QByteArray> &environment) const
{
  // The extra entries replace the inherited ones of their names.
  QList<QByteArray> entries = environment;
  const auto overridden = [&](const QByteArray &inherited) {
    return std::any_of(environment.begin(), environment.end(), [&](const QByteArray &extra) {
      return inherited.startsWith(extra.left(extra.indexOf('=') + 1));
    });
  };
  for (char **entry = environ; *entry; ++entry)
    if (!overridden(QByteArray(*entry)))
      entries << QByteArray(*entry);
  std::vector<char *> childEnvironment;
  for (QByteArray &entry : entries)
    childEnvironment.push_back(entry.data());
  childEnvironment.push_back(nullptr);

  int channel[2];
  if (::pipe2(channel, O_CLOEXEC) != 0)
    throw Exception(QStringLiteral("no pipe for the probe"));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
  const QByteArray program = QFile::encodeName(FProbePath);
  const QByteArray modeName = FMode.Name;
  const QByteArray folderName = QFile::encodeName(folder);
  char *arguments[] = {const_cast<char *>(program.constData()), const_cast<char *>(modeName.constData()),
                       const_cast<char *>(folderName.constData()), nullptr};
  pid_t probe = 0;
  const int spawned = ::posix_spawn(&probe, program.constData(), &actions, nullptr, arguments, childEnvironment.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(channel[1]);
  if (spawned != 0) {
    ::close(channel[0]);
    throw Exception(QStringLiteral("cannot start the probe \"%1\"").arg(FProbePath));
  }
  const bool started = waitForWriteStart(channel[0]);
  const Clock::time_point writeStart = Clock::now();
  if (started && killAfter.count() >= 0) {
    std::this_thread::sleep_for(killAfter);
    ::kill(probe, SIGKILL); // the probe is ours and not yet reaped, so its id is still its own
  } else if (!started) {
    ::kill(probe, SIGKILL);
  }
  int status = 0;
  while (::waitpid(probe, &status, 0) < 0 && errno == EINTR) {
  }
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - writeStart);
  // What the probe wrote after its start byte: "s" from the shim when its call came.
  char said[16];
  bool struck = false;
  for (ssize_t got; (got = ::read(channel[0], said, sizeof said)) > 0;)
    struck = struck || std::memchr(said, 's', size_t(got)) != nullptr;
  ::close(channel[0]);
  if (!started)
    throw Exception(QStringLiteral("the probe \"%1\" did not start its write").arg(FProbePath));
  const bool ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (killAfter.count() < 0 && environment.isEmpty() && !ended)
    throw Exception(QStringLiteral("mode %1: the probe's unkilled write failed").arg(FMode.Name));
  return {took, ended, struck};
}

TWriteKillTrials::TCallResult TWriteKillTrials::RunAtCall(const TCallFault &fault, const QString &shimPath) const
{
  QTemporaryDir folder;
  FMode.Prepare(folder.path());
  const QByteArray sanitizerOptions = qgetenv("ASAN_OPTIONS");
  const TProbeRun run =
      runProbe(folder.path(), std::chrono::microseconds(-1),
               {"LD_PRELOAD=" + QFile::encodeName(shimPath), QByteArray("CARTEVA_KILL_CALL=") + fault.Call,
                "CARTEVA_KILL_NTH=" + QByteArray::number(qlonglong(fault.Nth)),
                QByteArray("CARTEVA_KILL_WHEN=") + (fault.After ? "after" : "before"),
                // The shim comes before the sanitizers' run time in the probe's libraries.
                "ASAN_OPTIONS=" + sanitizerOptions + (sanitizerOptions.isEmpty() ? "" : ":") +
                    "verify_asan_link_order=0"});
  QByteArray summary = FMode.Summary(folder.path());
  const TOutcome outcome = summary == FOldSummary   ? TOutcome::Old
                           : summary == FNewSummary ? TOutcome::New
                                                    : TOutcome::Mixed;
  return {outcome, run.Struck, run.Ended, outcome == TOutcome::Mixed ? summary.left(2000) : QByteArray()};
}

TWriteKillTrials::TResult TWriteKillTrials::RunOne(std::mt19937 &random) const
{
  // A little past the write's usual end, so that kills also land on a write that ran slow.
  std::uniform_int_distribution<std::int64_t> delay(0, FWriteTime.count() * 6 / 5);
  const std::chrono::microseconds killAfter(delay(random));
  QTemporaryDir folder;
  FMode.Prepare(folder.path());
  runProbe(folder.path(), killAfter);
  QByteArray summary = FMode.Summary(folder.path());
  const TOutcome outcome = summary == FOldSummary   ? TOutcome::Old
                           : summary == FNewSummary ? TOutcome::New
                                                    : TOutcome::Mixed;
  return {outcome, outcome == TOutcome::Mixed ? summary.left(2000) : QByteArray(), killAfter};
}
