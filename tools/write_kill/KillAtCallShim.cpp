// A library preloaded into the kill harness's probe (LD_PRELOAD) that stops it dead at a chosen
// file-system call, or fills the disk part-way through a write, as a crash or a full disk would:
//   CARTEVA_KILL_CALL  rename | link | unlink | fsync | ftruncate | write
//   CARTEVA_KILL_NTH   the call to strike, counted from the probe's arming (1 = the first); for
//                      write, the bytes that still fit on the disk
//   CARTEVA_KILL_WHEN  before | after: SIGKILL right before or right after the call (ignored for
//                      write, which fails the crossing write short and every later one ENOSPC);
//                      stop: SIGSTOP right before the call, which goes ahead once the harness
//                      lets the probe continue (SIGCONT)
// Calls count only once the probe arms the shim (WriteKillShimArm, looked up by the probe), so
// that its start-up does not. On striking, the shim writes "s" to the probe's standard output,
// which tells the harness that the call came.

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

enum class TCall { None, Rename, Link, Unlink, Sync, Truncate, Write };

struct TArming
{
  TCall Call = TCall::None;
  long Nth = 0;
  bool After = false;
  bool Stop = false;
};

std::atomic<bool> armed{false};
std::atomic<long> counted{0};
std::atomic<bool> diskFull{false};
TArming arming;

TCall callNamed(const char *name)
{
  static const struct { const char *Name; TCall Call; } calls[] = {
      {"rename", TCall::Rename}, {"link", TCall::Link},         {"unlink", TCall::Unlink},
      {"fsync", TCall::Sync},    {"ftruncate", TCall::Truncate}, {"write", TCall::Write}};
  for (const auto &call : calls)
    if (name && std::strcmp(name, call.Name) == 0)
      return call.Call;
  return TCall::None;
}

void reportStrike() { (void)::syscall(SYS_write, STDOUT_FILENO, "s", 1); }

[[noreturn]] void die()
{
  ::kill(::getpid(), SIGKILL);
  std::abort();
}

// Whether this call is the one to strike; a kill before it happens here.
bool strikes(TCall call)
{
  if (!armed.load(std::memory_order_acquire) || call != arming.Call)
    return false;
  if (counted.fetch_add(1) + 1 != arming.Nth)
    return false;
  reportStrike();
  if (arming.Stop) {
    ::raise(SIGSTOP);
    return false;
  }
  if (!arming.After)
    die();
  return true;
}

template <typename TResult> TResult afterCall(bool struck, TResult result)
{
  if (struck)
    die();
  return result;
}

template <typename TFunction> TFunction next(const char *name)
{
  return reinterpret_cast<TFunction>(::dlsym(RTLD_NEXT, name));
}

bool isRegularFile(int fd)
{
  struct stat info;
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

// The bytes of a write to a regular file that still fit: all of them until the disk fills, a
// part of the crossing write, then none (-1 for "fails with ENOSPC").
long bytesThatFit(int fd, size_t wanted)
{
  if (!armed.load(std::memory_order_acquire) || arming.Call != TCall::Write || !isRegularFile(fd))
    return long(wanted);
  if (diskFull.load())
    return -1;
  const long before = counted.fetch_add(long(wanted));
  if (before + long(wanted) <= arming.Nth)
    return long(wanted);
  if (!diskFull.exchange(true))
    reportStrike();
  const long room = arming.Nth - before;
  return room > 0 ? room : -1;
}

} // namespace

extern "C" {

void WriteKillShimArm()
{
  arming.Call = callNamed(std::getenv("CARTEVA_KILL_CALL"));
  const char *nth = std::getenv("CARTEVA_KILL_NTH");
  arming.Nth = nth ? std::atol(nth) : 0;
  const char *when = std::getenv("CARTEVA_KILL_WHEN");
  arming.After = when && std::strcmp(when, "after") == 0;
  arming.Stop = when && std::strcmp(when, "stop") == 0;
  armed.store(arming.Call != TCall::None, std::memory_order_release);
}

int rename(const char *from, const char *to)
{
  const bool struck = strikes(TCall::Rename);
  return afterCall(struck, next<int (*)(const char *, const char *)>("rename")(from, to));
}

int renameat(int fromFd, const char *from, int toFd, const char *to)
{
  const bool struck = strikes(TCall::Rename);
  return afterCall(struck, next<int (*)(int, const char *, int, const char *)>("renameat")(fromFd, from, toFd, to));
}

int renameat2(int fromFd, const char *from, int toFd, const char *to, unsigned flags)
{
  const bool struck = strikes(TCall::Rename);
  return afterCall(struck, next<int (*)(int, const char *, int, const char *, unsigned)>("renameat2")(fromFd, from, toFd,
                                                                                                     to, flags));
}

int link(const char *name, const char *link)
{
  const bool struck = strikes(TCall::Link);
  return afterCall(struck, next<int (*)(const char *, const char *)>("link")(name, link));
}

int linkat(int fromFd, const char *name, int toFd, const char *link, int flags)
{
  const bool struck = strikes(TCall::Link);
  return afterCall(struck, next<int (*)(int, const char *, int, const char *, int)>("linkat")(fromFd, name, toFd, link,
                                                                                             flags));
}

int unlink(const char *name)
{
  const bool struck = strikes(TCall::Unlink);
  return afterCall(struck, next<int (*)(const char *)>("unlink")(name));
}

int unlinkat(int fd, const char *name, int flags)
{
  const bool struck = strikes(TCall::Unlink);
  return afterCall(struck, next<int (*)(int, const char *, int)>("unlinkat")(fd, name, flags));
}

int remove(const char *name)
{
  const bool struck = strikes(TCall::Unlink);
  return afterCall(struck, next<int (*)(const char *)>("remove")(name));
}

int fsync(int fd)
{
  const bool struck = strikes(TCall::Sync);
  return afterCall(struck, next<int (*)(int)>("fsync")(fd));
}

int fdatasync(int fd)
{
  const bool struck = strikes(TCall::Sync);
  return afterCall(struck, next<int (*)(int)>("fdatasync")(fd));
}

int ftruncate(int fd, off_t length)
{
  const bool struck = strikes(TCall::Truncate);
  return afterCall(struck, next<int (*)(int, off_t)>("ftruncate")(fd, length));
}

int ftruncate64(int fd, off_t length)
{
  const bool struck = strikes(TCall::Truncate);
  return afterCall(struck, next<int (*)(int, off_t)>("ftruncate64")(fd, length));
}

ssize_t write(int fd, const void *buffer, size_t count)
{
  const long fit = bytesThatFit(fd, count);
  if (fit < 0) {
    errno = ENOSPC;
    return -1;
  }
  return next<ssize_t (*)(int, const void *, size_t)>("write")(fd, buffer, size_t(fit));
}

ssize_t pwrite(int fd, const void *buffer, size_t count, off_t offset)
{
  const long fit = bytesThatFit(fd, count);
  if (fit < 0) {
    errno = ENOSPC;
    return -1;
  }
  return next<ssize_t (*)(int, const void *, size_t, off_t)>("pwrite")(fd, buffer, size_t(fit), offset);
}

ssize_t pwrite64(int fd, const void *buffer, size_t count, off_t offset)
{
  const long fit = bytesThatFit(fd, count);
  if (fit < 0) {
    errno = ENOSPC;
    return -1;
  }
  return next<ssize_t (*)(int, const void *, size_t, off_t)>("pwrite64")(fd, buffer, size_t(fit), offset);
}

ssize_t writev(int fd, const struct iovec *pieces, int count)
{
  size_t wanted = 0;
  for (int i = 0; i < count; ++i)
    wanted += pieces[i].iov_len;
  const long fit = bytesThatFit(fd, wanted);
  if (fit < 0) {
    errno = ENOSPC;
    return -1;
  }
  if (size_t(fit) == wanted)
    return next<ssize_t (*)(int, const struct iovec *, int)>("writev")(fd, pieces, count);
  // The part that fits: the first pieces whole, then a part of the next.
  ssize_t written = 0;
  size_t left = size_t(fit);
  for (int i = 0; i < count && left > 0; ++i) {
    const size_t piece = pieces[i].iov_len < left ? pieces[i].iov_len : left;
    const ssize_t done = next<ssize_t (*)(int, const void *, size_t)>("write")(fd, pieces[i].iov_base, piece);
    if (done < 0)
      return written > 0 ? written : done;
    written += done;
    left -= size_t(done);
  }
  return written;
}

} // extern "C"
