#include "platform/system/ThreadIdentity.h"

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int BelowNormalNiceness = 5;

} // namespace

uint32_t CurrentSystemThreadId()
{
  return static_cast<uint32_t>(gettid());
}

void SetCurrentThreadBelowNormalPriority()
{
  // On Linux the niceness of PRIO_PROCESS with a task id is that thread's alone.
  setpriority(PRIO_PROCESS, id_t(gettid()), BelowNormalNiceness);
}
