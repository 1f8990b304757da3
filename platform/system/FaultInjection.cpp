#include "platform/system/FaultInjection.h"

#include <atomic>

namespace {

// -1 when nothing is armed; otherwise the kind's number.
std::atomic<int> armedKind{-1};
std::atomic<int> callsLeft{0};
std::atomic<bool> struck{false};

}  // namespace

void ArmFault(TFaultKind kind, int nth)
{
  armedKind.store(-1, std::memory_order_relaxed);
  struck.store(false, std::memory_order_relaxed);
  callsLeft.store(nth, std::memory_order_relaxed);
  armedKind.store(nth > 0 ? static_cast<int>(kind) : -1, std::memory_order_release);
}

void DisarmFaults()
{
  armedKind.store(-1, std::memory_order_release);
}

bool FaultStrikes(TFaultKind kind)
{
  if (armedKind.load(std::memory_order_relaxed) != static_cast<int>(kind))
    return false;
  if (callsLeft.fetch_sub(1, std::memory_order_acq_rel) != 1)
    return false;
  armedKind.store(-1, std::memory_order_release);
  struck.store(true, std::memory_order_release);
  return true;
}

bool FaultStruck()
{
  return struck.load(std::memory_order_acquire);
}
