#pragma once

#include "gis/core/GisPointsAndExtents.h"

#include <QString>

#include <cstdint>
#include <vector>

class TGIS_LayerVector;
class TGIS_Shape;

// A store that can tell which of its shapes a search over an extent finds from its index and the
// records' kinds and boxes alone, without reading the shapes (the attribute grid gathers the uids of a
// large layer this way and reads a shape only when its row is shown).
class IGIS_LayerUidListing
{
public:
  virtual ~IGIS_LayerUidListing() = default;
  // Appends the uids of the non-empty shapes whose boxes meet the extent (layer coordinates, grown by
  // the search's tolerance here), in the order a search finds them: the edited version of a record in
  // its place, shapes marked deleted left out when asked, the new shapes last. False, with nothing
  // appended, when the store cannot tell now (no index file, a record cut short): search instead.
  virtual bool ListUidsByBoxes(const TGIS_Extent &AExtent, bool ASkipDeleted, std::vector<std::int32_t> &AUids) = 0;
};

// The uids a search of the layer with these arguments would find, in its order, when they can be
// listed without reading the shapes: the layer lists uids by boxes, the query holds for every shape
// (empty, or naming no field and true, as "1 = 1"), no relation shape, no scope, no cursor hook, no
// search through the spatial index and no paint running. False, AUids untouched, otherwise.
bool GisListUidsWithoutShapes(TGIS_LayerVector &ALayer, const TGIS_Extent &AExtent, const QString &AQuery,
                              TGIS_Shape *AShape, bool ASkipDeleted, std::vector<std::int32_t> &AUids);

// Whether an attribute query holds for every shape: empty, or naming no field and true.
bool GisQueryHoldsForEveryShape(const QString &AQuery);
