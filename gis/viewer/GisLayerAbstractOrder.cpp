// The layer's place in its list (the parent's members or the viewer's layers), bottom first:
// ZOrder counts every layer from the top, ZOrderEx only the layers the legend shows.

#include "gis/viewer/GisLayerAbstract.h"

#include "gis/viewer/GisViewer.h"

#include <algorithm>

namespace {

// A layer the legend shows and the system does not keep for itself.
bool IsCounted(const TGIS_LayerAbstract &_layer)
{
  return !_layer.HideFromLegend() && _layer.TagInternal() == 0;
}

qsizetype IndexOf(const TGIS_LayerAbstractList &_list, const TGIS_LayerAbstract *_layer)
{
  for (qsizetype i = 0; i < qsizetype(_list.size()); ++i)
    if (_list[i].get() == _layer)
      return i;
  return -1;
}

// The persistent layers in list order: moving a layer marks the map modified only when this
// order changes.
std::vector<const TGIS_LayerAbstract *> PersistentOrder(const TGIS_LayerAbstractList &_list)
{
  std::vector<const TGIS_LayerAbstract *> order;
  for (const auto &layer : _list)
    if (layer->IsPersistent())
      order.push_back(layer.get());
  return order;
}

// Moves the run [_first, _first + _count) so that it starts at _target (positions counted in the
// list without the run).
void MoveRun(TGIS_LayerAbstractList &_list, qsizetype _first, qsizetype _count, qsizetype _target)
{
  const auto begin = _list.begin();
  if (_target < _first)
    std::rotate(begin + _target, begin + _first, begin + _first + _count);
  else if (_target > _first)
    std::rotate(begin + _first, begin + _first + _count, begin + _target + _count);
}

} // namespace

TGIS_LayerAbstractList *TGIS_LayerAbstract::OwnerList() const
{
  if (IsSubLayer())
    return FParentLayer->SubLayers();
  return FViewer ? &FViewer->FItems : nullptr;
}

int32_t TGIS_LayerAbstract::ZOrder() const
{
  const TGIS_LayerAbstractList *list = OwnerList();
  if (!FViewer || !list)
    return -1;
  return int32_t(qsizetype(list->size()) - IndexOf(*list, this) - 1);
}

void TGIS_LayerAbstract::SetZOrder(int32_t value)
{
  TGIS_LayerAbstractList *list = OwnerList();
  if (!FViewer || !list || value == ZOrder())
    return;
  const qsizetype index = IndexOf(*list, this);
  if (index < 0)
    return;
  const qsizetype count = qsizetype(list->size());
  const auto before = PersistentOrder(*list);
  qsizetype target = value < 0 ? count - 1 : std::max<qsizetype>(count - 1 - value, 0);
  target = std::min(target, count - 1);
  MoveRun(*list, index, 1, target);
  if (PersistentOrder(*list) != before)
    FViewer->MarkModified();
}

int32_t TGIS_LayerAbstract::ZOrderEx() const
{
  const TGIS_LayerAbstractList *list = OwnerList();
  if (!FViewer || !list)
    return -1;
  const qsizetype index = IndexOf(*list, this);
  int32_t above = 0;
  bool countedBelow = false;
  for (qsizetype i = 0; i < qsizetype(list->size()); ++i) {
    if (i == index || !IsCounted(*(*list)[i]))
      continue;
    if (i > index)
      ++above;
    else
      countedBelow = true;
  }
  if (index >= 0 && IsCounted(*this))
    return above;
  return countedBelow ? above : above + 1;
}

void TGIS_LayerAbstract::SetZOrderEx(int32_t value)
{
  TGIS_LayerAbstractList *list = OwnerList();
  if (!FViewer || !list || value == ZOrderEx())
    return;
  qsizetype index = IndexOf(*list, this);
  if (index < 0)
    return;
  const auto counted = [&](qsizetype i) { return IsCounted(*(*list)[i]); };
  const qsizetype count = qsizetype(list->size());
  const qsizetype total = std::count_if(list->begin(), list->end(), [](const auto &l) { return IsCounted(*l); });
  const int32_t target = int32_t(std::clamp<qsizetype>(value, 0, std::max<qsizetype>(total - 1, 0)));

  // The layer travels with the hidden or internal layers directly above it.
  qsizetype group = 1;
  while (index + group < count && !counted(index + group))
    ++group;

  const auto before = PersistentOrder(*list);
  for (;;) {
    const int32_t current = ZOrderEx();
    if (current < target) {
      // Down, past the next counted layer below the group.
      qsizetype below = index - 1;
      while (below >= 0 && !counted(below))
        --below;
      if (below < 0)
        break;
      MoveRun(*list, index, group, below);
      index = below;
    } else if (current > target) {
      // Up, past the next counted layer above the group and the hidden ones directly above it.
      qsizetype above = index + group;
      while (above < count && !counted(above))
        ++above;
      if (above >= count)
        break;
      qsizetype runEnd = above + 1;
      while (runEnd < count && !counted(runEnd))
        ++runEnd;
      const qsizetype newIndex = runEnd - group;
      MoveRun(*list, index, group, newIndex);
      index = newIndex;
    } else {
      break;
    }
  }
  if (PersistentOrder(*list) != before)
    FViewer->MarkModified();
}

void TGIS_LayerAbstract::Move(int32_t step)
{
  SetZOrder(ZOrder() + step);
}

void TGIS_LayerAbstract::MoveEx(int32_t step)
{
  SetZOrderEx(ZOrderEx() + step);
}
