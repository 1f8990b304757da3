#pragma once

#include "tools/write_kill/WriteKillModes.h"

#include <span>

// The kill harness's modes of the exports and project files, small enough that a fault can be put
// at each of their file-system calls in turn: a picture of each format, a grid of each format, a
// picture exported without a coordinate system over one with it, and a project file saved over
// the one before. Each old picture or grid export also leaves the old files that a committed
// switch stopped before its clean-up leaves aside, which no recovery may take for the old set.
std::span<const TWriteKillMode> ExportCallKillModes();
