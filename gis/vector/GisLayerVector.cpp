#include "gis/vector/GisLayerVector.h"

#include "gis/render/GisParamsList.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisShape.h"
#include "gis/vector/GisSpatialIndex.h"

TGIS_LayerVector::TGIS_LayerVector()
{
  // The sections live in the base's list, which outlives the items: shapes release their stamp on
  // the section when they go.
  ParamsList()->SetUp(std::make_unique<TGIS_ParamsSectionVector>());
  // Slot 0 exists from the start: searches, drawing and lookups by uid of the layer itself use it.
  cursorState.push_back(T_cursorState{true, -1, nullptr});
}

TGIS_ParamsSectionVector *TGIS_LayerVector::Params() const
{
  // The selected section as the list's selection left it: the shape a drawing stamped on it stays.
  return static_cast<TGIS_ParamsSectionVector *>(FParams);
}

TGIS_LayerVector::~TGIS_LayerVector()
{
  for (std::int32_t cursor = std::int32_t(cursorState.size()) - 1; cursor >= 0; --cursor)
    if (cursorState[std::size_t(cursor)].curInUse)
      CursorClose(cursor);
}

std::int32_t TGIS_LayerVector::CursorOpen()
{
  std::size_t slot = 1;
  while (slot < cursorState.size() && cursorState[slot].curInUse)
    ++slot;
  if (slot >= cursorState.size())
    cursorState.resize(slot + 1);
  cursorState[slot] = T_cursorState{true, -1, nullptr};
  return std::int32_t(slot);
}

void TGIS_LayerVector::CursorClose(std::int32_t cursor)
{
  if (cursor < 0 || std::size_t(cursor) >= cursorState.size())
    return;
  cursorState[std::size_t(cursor)] = T_cursorState{};
  while (!cursorState.empty() && !cursorState.back().curInUse)
    cursorState.pop_back();
  if (cursor > 0)
    for (const auto &item : FItems)
      if (item->Cursor() == cursor)
        item->SetCursor(0);
}

void TGIS_LayerVector::SetUseRTree(bool value)
{
  if (value)
    return;
  FUseRTree = false;
  FRTreeFile.reset();
}

TGIS_Shape *TGIS_LayerVector::CursorShapeInternal(std::int32_t cursor)
{
  if (cursor < 0 || std::size_t(cursor) >= cursorState.size())
    return nullptr;
  T_cursorState &state = cursorState[std::size_t(cursor)];
  if (state.curShape)
    return state.curShape;
  if (state.curPos >= 0 && std::size_t(state.curPos) < FItems.size())
    return FItems[std::size_t(state.curPos)].get();
  return nullptr;
}

bool TGIS_LayerVector::FindItemByUid(std::int32_t uid, std::int32_t &index)
{
  for (;;) {
    std::int32_t low = 0;
    std::int32_t high = std::int32_t(FItems.size()) - 1;
    while (low <= high) {
      const std::int32_t middle = low + (high - low) / 2;
      const std::int32_t found = FItems[std::size_t(middle)]->Uid();
      if (found < uid)
        low = middle + 1;
      else if (found > uid)
        high = middle - 1;
      else {
        if (FItems[std::size_t(middle)]->IsReverted()) {
          FItems.erase(FItems.begin() + middle);
          break;
        }
        index = middle;
        return true;
      }
    }
    if (low > high) {
      index = low;
      return false;
    }
  }
}

std::int32_t TGIS_LayerVector::GetLastUid()
{
  return FItems.empty() ? 0 : FItems.back()->Uid();
}
