#pragma once

#include <cstdint>

// The system's view of the calling thread: its identity, and its scheduling priority.

// The system's identity of the calling thread (the task id, as debuggers and the process list
// show it); unique among the threads that are alive.
uint32_t CurrentSystemThreadId();

// Lets the calling thread yield to every thread of normal priority (a niceness of 5 above the
// default); for background work that nobody waits for. Best effort: a refusal changes nothing.
void SetCurrentThreadBelowNormalPriority();
