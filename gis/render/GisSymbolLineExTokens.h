#pragma once

#include <cstdint>

// The codes of a compiled line-command program, written by the compiler and read by the runner.
namespace GisSymbolLineExCodes {

enum Token : std::int16_t {
  tkClose = 1,
  tkFor = 2,
  tkEnd = 3,
  tkGoto = 4,
  tkMove = 5,
  tkLine = 6,
  tkDraw = 7,
  tkOutline = 8,
  tkFill = 9,
  tkColor = 10,
  tkWidth = 11,
  tkNumber = 20,
  tkPercent = 21,
  tkPoints = 22,
  tkTwips = 23,
  tkWidths = 24,
  tkSteps = 25,
  tkStray = 998,
  tkBadUnit = 999,
};

} // namespace GisSymbolLineExCodes
