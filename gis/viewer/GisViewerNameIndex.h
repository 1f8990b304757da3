#pragma once

#include "gis/core/GisUtilsText.h"

#include <QString>

#include <memory>
#include <unordered_map>
#include <vector>

class TGIS_LayerAbstract;

// The viewer's layers by name, compared as SameText compares (the letters a-z without regard to
// case), so that finding a layer by name does not walk the viewer's list: opening a project adds
// thousands of layers and looks up each one's name.
//
// The viewer tells it every layer that enters or leaves its list and every rename; where layers
// share a name, the list's order decides which comes first.
class TGIS_ViewerNameIndex
{
public:
  using TLayerList = std::vector<std::unique_ptr<TGIS_LayerAbstract>>;

  // The layers of the list named name, in the list's order (usually one, or none).
  std::vector<TGIS_LayerAbstract *> Named(const QString &name, const TLayerList &items);

  void Added(TGIS_LayerAbstract *layer);
  void Removed(const TGIS_LayerAbstract *layer);
  // A layer's name changed: filed under the new one when it is in the list.
  void Renamed(TGIS_LayerAbstract *layer);

private:
  void Rebuild(const TLayerList &items);
  void Unfile(const TGIS_LayerAbstract *layer, const QString &name);

  std::unordered_map<QString, std::vector<TGIS_LayerAbstract *>, TGIS_OrdinalIHash, TGIS_OrdinalIEqual> FByName;
  // The name each listed layer is filed under.
  std::unordered_map<const TGIS_LayerAbstract *, QString> FFiledName;
};
