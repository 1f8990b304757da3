#pragma once

#include <cstdint>

// The scroll steps of the off-screen viewers: a page is 90 % and a line 20 % of the picture's side,
// signed by the direction, in pixels of the picture.
enum class TGIS_ScrollStep { PageUp, PageDown, PageRight, PageLeft, LineUp, LineDown, LineRight, LineLeft };

struct TGIS_ScrollOffset
{
  int32_t Dx = 0;
  int32_t Dy = 0;
};

constexpr TGIS_ScrollOffset GisScrollOffset(TGIS_ScrollStep _step, int32_t _width, int32_t _height)
{
  constexpr int32_t PageStepPercent = 90;
  constexpr int32_t LineStepPercent = 20;
  switch (_step) {
  case TGIS_ScrollStep::PageUp: return {0, -(_height * PageStepPercent) / 100};
  case TGIS_ScrollStep::PageDown: return {0, (_height * PageStepPercent) / 100};
  case TGIS_ScrollStep::PageRight: return {(_width * PageStepPercent) / 100, 0};
  case TGIS_ScrollStep::PageLeft: return {-(_width * PageStepPercent) / 100, 0};
  case TGIS_ScrollStep::LineUp: return {0, -(_height * LineStepPercent) / 100};
  case TGIS_ScrollStep::LineDown: return {0, (_height * LineStepPercent) / 100};
  case TGIS_ScrollStep::LineRight: return {(_width * LineStepPercent) / 100, 0};
  case TGIS_ScrollStep::LineLeft: return {-(_width * LineStepPercent) / 100, 0};
  }
  return {};
}
