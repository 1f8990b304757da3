// Listing the uids of a search without reading the shapes, where the search asks nothing of a shape
// but its box.

#include "gis/vector/GisLayerUidListing.h"

#include "gis/core/GisSqlQuery.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/viewer/GisViewer.h"

#include <exception>

bool GisQueryHoldsForEveryShape(const QString &AQuery)
{
  if (AQuery.trimmed().isEmpty())
    return true;
  TGIS_SqlQuery query;
  try {
    if (query.Prepare(AQuery) >= 0)
      return false;
    bool namesField = false;
    // A field makes the value depend on the shape; its value left Empty makes the whole query Empty.
    const TGIS_SqlQueryFieldFun noteField = [&namesField](TGIS_Shape *, const QString &) {
      namesField = true;
      return Variant();
    };
    const bool holds = query.ParseAsBoolean(nullptr, false, -1, {}, {}, noteField);
    return holds && !namesField;
  } catch (const std::exception &) {
    return false;
  }
}

bool GisListUidsWithoutShapes(TGIS_LayerVector &ALayer, const TGIS_Extent &AExtent, const QString &AQuery,
                              TGIS_Shape *AShape, bool ASkipDeleted, std::vector<std::int32_t> &AUids)
{
  auto *lister = dynamic_cast<IGIS_LayerUidListing *>(&ALayer);
  if (!lister || AShape || GisIsNoExtent(AExtent) || !ALayer.Scope().isEmpty() ||
      !GisIsNoExtent(ALayer.ScopeExtent()) || ALayer.OnCursorBeforeFetch)
    return false;
  // A small extent over a layer with a spatial index is searched through the index, in its order.
  if (ALayer.RTreeFile() && !GisIsWholeWorldExtent(AExtent) &&
      GisExtentArea(AExtent) < GisExtentArea(ALayer.Extent()) / 8)
    return false;
  // A search during a paint grows the shapes' boxes and leaves small shapes out; an inactive sublayer
  // in a viewer finds nothing.
  if (TGIS_Viewer *viewer = ALayer.Viewer(); viewer && (viewer->InPaint() || (ALayer.ParentLayer() && !ALayer.Active())))
    return false;
  if (!GisQueryHoldsForEveryShape(AQuery))
    return false;
  std::vector<std::int32_t> listed;
  try {
    if (!lister->ListUidsByBoxes(AExtent, ASkipDeleted, listed))
      return false;
  } catch (const std::exception &) {
    // The search reads what can be read and reports the rest its own way.
    return false;
  }
  AUids.insert(AUids.end(), listed.begin(), listed.end());
  return true;
}
