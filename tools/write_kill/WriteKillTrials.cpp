#include "tools/write_kill/WriteKillTrials.h"

#include "platform/rtl/Exception.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <future>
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

// How long the writer stays stopped while an opener that finds nothing to wait for reads the set.
constexpr int openerHeadStartMs = 300;

// The environment that preloads the fault shim into the probe and arms it.
QList<QByteArray> callFaultEnvironment(const TWriteKillTrials::TCallFault &fault, const char *when,
                                       const QString &shimPath)
{
  const QByteArray sanitizerOptions = qgetenv("ASAN_OPTIONS");
  return {"LD_PRELOAD=" + QFile::encodeName(shimPath), QByteArray("CARTEVA_KILL_CALL=") + fault.Call,
          "CARTEVA_KILL_NTH=" + QByteArray::number(qlonglong(fault.Nth)), QByteArray("CARTEVA_KILL_WHEN=") + when,
          // The shim comes before the sanitizers' run time in the probe's libraries.
          "ASAN_OPTIONS=" + sanitizerOptions + (sanitizerOptions.isEmpty() ? "" : ":") + "verify_asan_link_order=0"};
}

// What a reader of the set reads: the summary without the lines of the names a live writer keeps
// beside the set (its temporaries, marker and lock, all with a "~").
QByteArray readersView(const QByteArray &summary)
{
  QByteArray view;
  for (const QByteArray &line : summary.split('\n'))
    if (!line.isEmpty() && !line.contains('~'))
      view += line + '\n';
  return view;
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
                                                       const QList<QByteArray> &environment,
                                                       const std::function<void(pid_t, int)> &duringWrite) const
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
  if (started && duringWrite) {
    duringWrite(probe, channel[0]);
  } else if (started && killAfter.count() >= 0) {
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

TWriteKillTrials::TOutcome TWriteKillTrials::outcomeOf(const QByteArray &summary) const
{
  return summary == FOldSummary ? TOutcome::Old : summary == FNewSummary ? TOutcome::New : TOutcome::Mixed;
}

TWriteKillTrials::TCallResult TWriteKillTrials::RunAtCall(const TCallFault &fault, const QString &shimPath) const
{
  QTemporaryDir folder;
  FMode.Prepare(folder.path());
  const TProbeRun run = runProbe(folder.path(), std::chrono::microseconds(-1),
                                 callFaultEnvironment(fault, fault.After ? "after" : "before", shimPath));
  QByteArray summary = FMode.Summary(folder.path());
  const TOutcome outcome = outcomeOf(summary);
  return {outcome, run.Struck, run.Ended, outcome == TOutcome::Mixed ? summary.left(2000) : QByteArray()};
}

TWriteKillTrials::TOpenResult TWriteKillTrials::OpenAtCall(const TCallFault &fault, const QString &shimPath) const
{
  QTemporaryDir folder;
  FMode.Prepare(folder.path());
  QByteArray opened;
  bool stopped = false;
  const auto openWhileStopped = [&](pid_t probe, int channel) {
    // The shim says "s" right before it stops the probe; the probe's end closes the channel.
    pollfd ready{channel, POLLIN, 0};
    char byte = 0;
    if (::poll(&ready, 1, probeTimeoutMs) != 1 || ::read(channel, &byte, 1) != 1 || byte != 's')
      return;
    int status = 0;
    while (::waitpid(probe, &status, WUNTRACED) < 0 && errno == EINTR) {
    }
    stopped = WIFSTOPPED(status);
    // The opener enters while the writer stands still, and the writer goes on once the opener has
    // read or while it waits for the writer's switch to end.
    std::future<QByteArray> opener =
        std::async(std::launch::async, [&] { return readersView(FMode.Summary(folder.path())); });
    opener.wait_for(std::chrono::milliseconds(openerHeadStartMs));
    ::kill(probe, SIGCONT);
    opened = opener.get();
  };
  const TProbeRun run = runProbe(folder.path(), std::chrono::microseconds(-1),
                                 callFaultEnvironment(fault, "stop", shimPath), openWhileStopped);
  QByteArray left = FMode.Summary(folder.path());
  const TOutcome openedOutcome = opened == readersView(FOldSummary)   ? TOutcome::Old
                                 : opened == readersView(FNewSummary) ? TOutcome::New
                                                                      : TOutcome::Mixed;
  return {openedOutcome, outcomeOf(left), stopped, run.Ended, opened + "--- left:\n" + left.left(2000)};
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
  const TOutcome outcome = outcomeOf(summary);
  return {outcome, outcome == TOutcome::Mixed ? summary.left(2000) : QByteArray(), killAfter};
}
