#include "gis/vector/GisShapeValidityCut.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/cs/GisCsGeographic.h"
#include "gis/cs/GisCsProjected.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "gis/vector/GisShapeArc.h"
#include "gis/vector/GisShapePolygon.h"
#include "gis/viewer/GisViewer.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double DegreesPerRadian = 180 / std::numbers::pi;

// Where the viewer's projection is valid, as boxes of longitude within -180..180 and latitude in
// degrees: one box, or two when the valid stretch crosses the antimeridian. None when no cut
// applies.
std::vector<TGIS_Extent> ValidGeographicBoxes(const TGIS_LayerVector &_layer, const TGIS_Viewer &_viewer)
{
  // A projected map over geographic data; the two are never the same system.
  auto *viewerCS = dynamic_cast<TGIS_CSProjectedCoordinateSystem *>(_viewer.CS());
  if (!viewerCS || !dynamic_cast<TGIS_CSGeographicCoordinateSystem *>(_layer.CS()))
    return {};
  const TGIS_Extent valid = viewerCS->ValidityExtentWGS();
  const double width = (valid.XMax - valid.XMin) * DegreesPerRadian;
  const double south = std::max(valid.YMin * DegreesPerRadian, -90.0);
  const double north = std::min(valid.YMax * DegreesPerRadian, 90.0);
  const bool allLongitudes = width >= 360;
  if (!(width > 0) || !(north > south) || (allLongitudes && south <= -90 && north >= 90))
    return {};
  if (allLongitudes)
    return {{-180, south, 180, north}};
  const double west = std::remainder(valid.XMin * DegreesPerRadian, 360.0);
  const double east = west + width;
  if (east <= 180)
    return {{west, south, east, north}};
  return {{west, south, 180, north}, {-180, south, east - 360, north}};
}

// Adds the parts of _source to _target, both in the layer's coordinates.
void AppendParts(TGIS_Shape &_target, const TGIS_Shape &_source)
{
  const TGIS_ShapeLockLevel stored(_source, gisLockProjection);
  _target.Lock(gisLockInternal);
  for (std::int32_t part = 0; part < _source.GetNumParts(); ++part) {
    _target.AddPart();
    for (std::int32_t pos = 0; pos < _source.GetPartSize(part); ++pos)
      _target.AddPoint(_source.GetPoint(part, pos));
  }
  _target.Unlock();
}

} // namespace

bool GisCutShapeToProjectionValidity(const TGIS_Shape &_shape, const TGIS_Viewer &_viewer,
                                     std::unique_ptr<TGIS_Shape> &_cut)
{
  _cut.reset();
  const TGIS_LayerVector *layer = _shape.Layer();
  const bool cuttable = dynamic_cast<const TGIS_ShapePolygon *>(&_shape) || dynamic_cast<const TGIS_ShapeArc *>(&_shape);
  if (!layer || !cuttable || _shape.IsEmpty() || _shape.LockLevel() != gisLockNone)
    return true;
  const std::vector<TGIS_Extent> boxes = ValidGeographicBoxes(*layer, _viewer);
  if (boxes.empty())
    return true;
  // The stored coordinates, not the projected ones.
  const TGIS_ShapeLockLevel stored(_shape, gisLockProjection);
  const TGIS_Extent own = _shape.Extent();
  for (const TGIS_Extent &box : boxes)
    if (GisExtentContainsExtent(box, own))
      return true;
  std::vector<std::unique_ptr<TGIS_Shape>> pieces;
  for (const TGIS_Extent &box : boxes)
    if (GisExtentsOverlap(box, own))
      if (std::unique_ptr<TGIS_Shape> piece = _shape.ClipToExtent(box, false))
        pieces.push_back(std::move(piece));
  if (pieces.empty())
    return false;
  _cut = std::move(pieces.front());
  for (std::size_t i = 1; i < pieces.size(); ++i)
    AppendParts(*_cut, *pieces[i]);
  return true;
}
