#pragma once

#include <functional>

class QWidget;

// Paints every window area that is waiting to be painted and takes the due steps of fading
// windows, and nothing else: no input, timers or other queued work run. For the user-interface thread while it works through a long operation,
// so that progress shows.
void ProcessPaintMessages();

// Runs the event loop, all events, until done() holds or timeoutMs have passed; whether done()
// held. For the moment before a long operation on the user-interface thread, when what the user
// is to see must first reach the screen.
bool ProcessMessagesUntil(const std::function<bool()> &done, int timeoutMs);

// Puts a shown window on the screen and paints it there, children included: runs the event loop
// until the window system has mapped it (at most timeoutMs), then paints it at once. Nothing for
// a hidden or minimized window.
void PaintWindowNow(QWidget *window, int timeoutMs);
