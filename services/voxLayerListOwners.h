#pragma once

#include <variant>
#include <vector>

class TGIS_LayerAbstract;
class TGIS_Viewer;

// An object whose list of layers an operation changed: the changed layer's parent layer, or the
// viewer for a top-level layer.
using TvoxLayerListOwner = std::variant<TGIS_Viewer *, TGIS_LayerAbstract *>;
// The owners an operation collects for its caller (each once); the caller refreshes them. The
// entries are not owned: a layer that is freed must leave the list first.
using TvoxLayerListOwners = std::vector<TvoxLayerListOwner>;
