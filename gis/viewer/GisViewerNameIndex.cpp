/*
 * Answers lookups from two maps kept in step: one leads from a name to its layers, the other from
 * a layer to the name it is filed under. The second finds a layer's old group even after its own
 * name has changed. Layers are held as plain pointers that the index does not own. A lookup first
 * refills both maps from the list when the counts differ.
 */
#include "gis/viewer/GisViewerNameIndex.h"

#include "gis/viewer/GisLayerAbstract.h"

#include <algorithm>

std::vector<TGIS_LayerAbstract *> TGIS_ViewerNameIndex::Named(const QString &name, const TLayerList &items)
{
  // Every entry and exit of the list is told; a count that differs says one was not.
  if (FFiledName.size() != items.size())
    Rebuild(items);
  const auto found = FByName.find(name);
  if (found == FByName.end())
    return {};
  std::vector<TGIS_LayerAbstract *> named = found->second;
  if (named.size() > 1) {
    // Equal names: the list's order, which moves without telling the index.
    std::vector<TGIS_LayerAbstract *> ordered;
    for (const auto &item : items)
      if (std::find(named.begin(), named.end(), item.get()) != named.end())
        ordered.push_back(item.get());
    named = std::move(ordered);
  }
  return named;
}

void TGIS_ViewerNameIndex::Added(TGIS_LayerAbstract *layer)
{
  // A second filing would put the same pointer twice in its group.
  if (!layer || FFiledName.count(layer) != 0)
    return;
  FFiledName.emplace(layer, layer->Name());
  FByName[layer->Name()].push_back(layer);
}

void TGIS_ViewerNameIndex::Removed(const TGIS_LayerAbstract *layer)
{
  const auto filed = FFiledName.find(layer);
  if (filed == FFiledName.end())
    return;
  // Unfile reads the name inside the FFiledName entry by reference, so the entry is erased after
  // it.
  Unfile(layer, filed->second);
  FFiledName.erase(filed);
}

void TGIS_ViewerNameIndex::Renamed(TGIS_LayerAbstract *layer)
{
  const auto filed = FFiledName.find(layer);
  if (filed == FFiledName.end())
    return;
  // The layer already answers with its new name; the old group is found through the filed one.
  Unfile(layer, filed->second);
  filed->second = layer->Name();
  FByName[layer->Name()].push_back(layer);
}

void TGIS_ViewerNameIndex::Unfile(const TGIS_LayerAbstract *layer, const QString &name)
{
  const auto found = FByName.find(name);
  if (found == FByName.end())
    return;
  std::erase(found->second, layer);
  // A group left without layers goes too, so FByName holds no names that are out of use.
  if (found->second.empty())
    FByName.erase(found);
}

void TGIS_ViewerNameIndex::Rebuild(const TLayerList &items)
{
  FByName.clear();
  FFiledName.clear();
  for (const auto &item : items)
    Added(item.get());
}
