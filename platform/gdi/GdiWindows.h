#pragma once

#include "platform/gdi/GdiTypes.h"

#include <functional>

// Windows as the drawing interface knows them: a handle that the program's windows give meaning to.

namespace Gdi {

// What invalidating part of a window does: the window's owner repaints it later. Returns true
// when the window took the request.
using TWindowInvalidator = std::function<bool(HWND window, const TRect *rect, bool erase)>;

// Replaces the process's invalidator (nullptr: windows ignore invalidation).
void SetWindowInvalidator(TWindowInvalidator invalidator);
// The rectangle of the window (nullptr: all of it) marked for repainting; false for no window.
bool InvalidateRect(HWND window, const TRect *rect, bool erase);

} // namespace Gdi
