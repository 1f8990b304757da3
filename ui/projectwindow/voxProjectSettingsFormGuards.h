#pragma once

#include "services/GisViewerLockScope.h"
#include "ui/projectwindow/voxProjectSettingsForm.h"

#include <utility>

// Scoped forms of the project window's paired calls, so that every early return and exception
// undoes them in reverse order. The viewer's drawing lock is TvoxViewerLockScope.

class TvoxAfterChangeLock
{
public:
  explicit TvoxAfterChangeLock(TvoxProjectSettingsForm &AForm) : FForm(AForm) { FForm.LockAfterChangeEvent(); }
  ~TvoxAfterChangeLock() { FForm.UnLockAfterChangeEvent(); }
  TvoxAfterChangeLock(const TvoxAfterChangeLock &) = delete;
  TvoxAfterChangeLock &operator=(const TvoxAfterChangeLock &) = delete;

private:
  TvoxProjectSettingsForm &FForm;
};

// Locked until Release or the end of the scope.
class TvoxProjectModificationLock
{
public:
  explicit TvoxProjectModificationLock(TvoxProjectSettingsForm &AForm) : FForm(AForm)
  {
    FForm.LockProjectModification();
  }
  ~TvoxProjectModificationLock() { Release(); }
  void Release()
  {
    if (std::exchange(FLocked, false))
      FForm.UnLockProjectModification();
  }
  TvoxProjectModificationLock(const TvoxProjectModificationLock &) = delete;
  TvoxProjectModificationLock &operator=(const TvoxProjectModificationLock &) = delete;

private:
  TvoxProjectSettingsForm &FForm;
  bool FLocked = true;
};

// An event handler taken off for the scope and given back at its end.
template <typename TEvent>
class TvoxDetachedEvent
{
public:
  explicit TvoxDetachedEvent(TEvent &AEvent) : FEvent(AEvent), FSaved(std::exchange(AEvent, TEvent())) {}
  ~TvoxDetachedEvent() { FEvent = std::move(FSaved); }
  TvoxDetachedEvent(const TvoxDetachedEvent &) = delete;
  TvoxDetachedEvent &operator=(const TvoxDetachedEvent &) = delete;

private:
  TEvent &FEvent;
  TEvent FSaved;
};
