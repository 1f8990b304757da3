#include "platform/system/FaultInjection.h"

#include <atomic>

namespace {

// -1 when nothing is armed; otherwise the kind's number.
std::atomic<int> armedKind{-1};
// Calls of the kind still to pass before the first one struck.
std::atomic<int> callsBefore{0};
// Calls still to strike, the first one included.
std::atomic<int> callsToStrike{0};
std::atomic<bool> struckDone{false};
std::atomic<bool> struck{false};

}  // namespace

void ArmFault(TFaultKind kind, int nth, TFaultOutcome outcome, int calls)
{
  armedKind.store(-1, std::memory_order_relaxed);
  struck.store(false, std::memory_order_relaxed);
  callsBefore.store(nth - 1, std::memory_order_relaxed);
  callsToStrike.store(calls, std::memory_order_relaxed);
  struckDone.store(outcome == TFaultOutcome::Done, std::memory_order_relaxed);
  armedKind.store(nth > 0 && calls > 0 ? static_cast<int>(kind) : -1, std::memory_order_release);
}

void DisarmFaults()
{
  armedKind.store(-1, std::memory_order_release);
}

bool FaultStrikes(TFaultKind kind)
{
  if (armedKind.load(std::memory_order_relaxed) != static_cast<int>(kind))
    return false;
  if (callsBefore.fetch_sub(1, std::memory_order_acq_rel) > 0)
    return false;
  if (callsToStrike.fetch_sub(1, std::memory_order_acq_rel) <= 1)
    armedKind.store(-1, std::memory_order_release);
  struck.store(true, std::memory_order_release);
  return true;
}

bool StruckCallIsDone()
{
  return struckDone.load(std::memory_order_acquire);
}

bool FaultStruck()
{
  return struck.load(std::memory_order_acquire);
}
