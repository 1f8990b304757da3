#pragma once

#include <csignal>
#include <sys/resource.h>

// While it lives, the process may not make a file larger than the given size: a write past it
// fails (EFBIG) instead of raising SIGXFSZ. This makes a write fail also where the tests run as
// the superuser, whom permissions never refuse.
class TFileSizeLimit
{
public:
  explicit TFileSizeLimit(rlim_t bytes)
  {
    getrlimit(RLIMIT_FSIZE, &FSavedLimit);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &FSavedAction);
    const rlimit limit{bytes, FSavedLimit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~TFileSizeLimit()
  {
    setrlimit(RLIMIT_FSIZE, &FSavedLimit);
    sigaction(SIGXFSZ, &FSavedAction, nullptr);
  }
  TFileSizeLimit(const TFileSizeLimit &) = delete;
  TFileSizeLimit &operator=(const TFileSizeLimit &) = delete;

private:
  rlimit FSavedLimit{};
  struct sigaction FSavedAction = {};
};
