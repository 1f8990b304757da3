#pragma once

#include <csignal>
#include <cstdio>
#include <functional>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs work in a child process whose address space may grow by at most a given number of bytes
// beyond what it holds when forked (RLIMIT_AS): a reader that allocates what a hostile header
// declares fails there as it would on a small machine, instead of taking the test machine's memory.
struct TMemoryCeilingRun
{
  // The text the work returned (its outcome), or why there is none.
  std::string Outcome;
  // True when the work returned; false when it ran out of memory, crashed or ran out of time.
  bool Returned = false;
  // The child's peak resident memory in bytes.
  long long PeakBytes = 0;
};

inline long long MemoryCeilingMappedBytes()
{
  long long pages = 0;
  if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%lld", &pages) != 1)
      pages = 0;
    std::fclose(statm);
  }
  return pages * sysconf(_SC_PAGESIZE);
}

inline TMemoryCeilingRun RunUnderMemoryCeiling(long long _ceilingBytes, const std::function<std::string()> &_work,
                                               unsigned _seconds = 120)
{
  TMemoryCeilingRun run;
  int channel[2];
  if (pipe(channel) != 0) {
    run.Outcome = "no pipe";
    return run;
  }
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    alarm(_seconds);
    const rlim_t limit = rlim_t(MemoryCeilingMappedBytes() + _ceilingBytes);
    const rlimit ceiling{limit, limit};
    setrlimit(RLIMIT_AS, &ceiling);
    std::string outcome;
    int code = 0;
    try {
      outcome = _work();
    } catch (const std::bad_alloc &) {
      outcome = "out of memory";
      code = 3;
    }
    for (std::size_t done = 0; done < outcome.size();) {
      const ssize_t wrote = write(channel[1], outcome.data() + done, outcome.size() - done);
      if (wrote <= 0)
        break;
      done += std::size_t(wrote);
    }
    _exit(code);
  }
  close(channel[1]);
  char buffer[4096];
  for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;)
    run.Outcome.append(buffer, std::size_t(got));
  close(channel[0]);
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) {
    run.Outcome = "no child";
    return run;
  }
  run.PeakBytes = usage.ru_maxrss * 1024LL;
  run.Returned = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (WIFSIGNALED(status))
    run.Outcome += " (killed by signal " + std::to_string(WTERMSIG(status)) + ")";
  else if (WIFEXITED(status) && WEXITSTATUS(status) != 0 && run.Outcome.empty())
    run.Outcome = "exit code " + std::to_string(WEXITSTATUS(status));
  return run;
}
