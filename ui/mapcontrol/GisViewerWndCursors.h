#pragma once

#include <QCursor>

#include <cstdint>

// The map control's cursors by number: the four hand cursors of the control in their slots, the
// platform's standard cursors by their negative numbers.
inline constexpr int32_t crGisHandGrab = 15;
inline constexpr int32_t crGisHandPoint = 16;
inline constexpr int32_t crGisHandZoom = 18;
inline constexpr int32_t crGisHandEdit = 19;

inline constexpr int32_t crDefault = 0;
inline constexpr int32_t crArrow = -2;
inline constexpr int32_t crCross = -3;
inline constexpr int32_t crIBeam = -4;
inline constexpr int32_t crSizeAll = -22;
inline constexpr int32_t crHourGlass = -11;
inline constexpr int32_t crHandPoint = -21;

// The cursor of that number; an unknown number gives the arrow.
QCursor GisViewerWndCursor(int32_t _cursor);
