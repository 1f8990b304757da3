#pragma once

#include "gis/core/GisBaseObject.h"

#include <mutex>

// The locking primitive of the kernel's shared lists: a re-entrant lock that every public
// operation of a derived list takes for its whole work.
class TGIS_ThreadClass : public TGIS_Object
{
public:
  void LockThread() const { FCriticalSection.lock(); }
  void UnlockThread() const { FCriticalSection.unlock(); }

  // Lockable by std::lock_guard / std::unique_lock, so the lock is left also when work raises.
  void lock() const { LockThread(); }
  void unlock() const { UnlockThread(); }

private:
  mutable std::recursive_mutex FCriticalSection;
};
