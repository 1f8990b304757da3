/*
 * Passes requests to repaint a window on to one process-wide callback, which a mutex guards
 * against being replaced while it is copied.
 */
#include "platform/gdi/GdiWindows.h"

#include <mutex>
#include <utility>

namespace Gdi {

namespace {

struct Invalidation
{
  std::mutex Lock;
  TWindowInvalidator Invalidator;
};

Invalidation &TheInvalidation()
{
  static Invalidation invalidation;
  return invalidation;
}

} // namespace

void SetWindowInvalidator(TWindowInvalidator invalidator)
{
  Invalidation &invalidation = TheInvalidation();
  const std::lock_guard<std::mutex> guard(invalidation.Lock);
  invalidation.Invalidator = std::move(invalidator);
}

bool InvalidateRect(HWND window, const TRect *rect, bool erase)
{
  if (!window)
    return false;
  // The callback is copied under the lock and called after it is released, so it may itself call
  // InvalidateRect or SetWindowInvalidator without a deadlock.
  TWindowInvalidator invalidator;
  {
    Invalidation &invalidation = TheInvalidation();
    const std::lock_guard<std::mutex> guard(invalidation.Lock);
    invalidator = invalidation.Invalidator;
  }
  return invalidator ? invalidator(window, rect, erase) : false;
}

} // namespace Gdi
