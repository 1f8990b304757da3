#pragma once

// Paints every window area that is waiting to be painted, and nothing else: no input, timers or
// other queued work run. For the user-interface thread while it works through a long operation,
// so that progress shows.
void ProcessPaintMessages();
