// A tile of a layer that needs the transformation grid (a pixel store's tile in another coordinate
// system, a rotated view): the layer is re-described for the length of one drawing as if the tile
// were the whole raster, drawn through DrawExtent, and given back its own description on every way
// out.

#include "gis/raster/GisLayerPixel.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsFactory.h"
#include "gis/raster/GisPixelTransClass.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/Math.h"

#include <algorithm>
#include <cmath>

namespace {

// Beyond this a converted bound is "not on any map".
constexpr double TileRangeLimit = 1e30;

bool TileBeyond(double _a, double _b) { return !(std::abs(_a) <= TileRangeLimit) && !(std::abs(_b) <= TileRangeLimit); }

TGIS_Extent TileIntersect(const TGIS_Extent &_a, const TGIS_Extent &_b)
{
  return TGIS_Extent{std::max(_a.XMin, _b.XMin), std::max(_a.YMin, _b.YMin), std::min(_a.XMax, _b.XMax),
                     std::min(_a.YMax, _b.YMax)};
}

} // namespace

bool TGIS_LayerPixel::drawTransformedTile(const TGIS_Extent &_t)
{
  TGIS_Viewer *viewer = Viewer();
  const bool convert = IsCSConversionNeeded();
  const bool rotated = IsViewerRotated();
  const TGIS_Extent v = ViewerScreenExtent();

  // The description the tile borrows, given back however the drawing ends.
  struct TSavedDescription
  {
    TGIS_LayerPixel &layer;
    TGIS_Extent projected, baseProjected, extent;
    double sx, sy;
    int32_t cellWidth, cellHeight, bitWidth, bitHeight, baseWidth, baseHeight;
    explicit TSavedDescription(TGIS_LayerPixel &_layer)
      : layer(_layer), projected(_layer.FProjectedExtent), baseProjected(_layer.baseProjectedExtent),
        extent(_layer.FExtent), sx(_layer.scaleX), sy(_layer.scaleY), cellWidth(_layer.FCellWidth),
        cellHeight(_layer.FCellHeight), bitWidth(_layer.FBitWidth), bitHeight(_layer.FBitHeight),
        baseWidth(_layer.baseCellWidth), baseHeight(_layer.baseCellHeight)
    {
    }
    ~TSavedDescription()
    {
      layer.FProjectedExtent = projected;
      layer.baseProjectedExtent = baseProjected;
      layer.FExtent = extent;
      layer.scaleX = sx;
      layer.scaleY = sy;
      layer.FCellWidth = cellWidth;
      layer.FCellHeight = cellHeight;
      layer.FBitWidth = bitWidth;
      layer.FBitHeight = bitHeight;
      layer.baseCellWidth = baseWidth;
      layer.baseCellHeight = baseHeight;
    }
    TSavedDescription(const TSavedDescription &) = delete;
    TSavedDescription &operator=(const TSavedDescription &) = delete;
  } saved(*this);

  TGIS_Extent tileMap = _t;
  if (convert) {
    tileMap = viewer->CS()->ExtentFromCS(CS(), _t);
    if (TileBeyond(tileMap.XMin, tileMap.XMax) || TileBeyond(tileMap.YMin, tileMap.YMax))
      return false;
  }
  const double tw = _t.XMax - _t.XMin;
  const double th = _t.YMax - _t.YMin;
  if (!(tw > 0) || !(th > 0) || baseCellWidth <= 0 || baseCellHeight <= 0)
    return false;
  const TRect screen = viewer->MapToScreenRect(tileMap);
  // Layer units per screen pixel, never finer than the tile's own cells.
  const double diagonal = std::sqrt(double(baseCellWidth) * baseCellWidth + double(baseCellHeight) * baseCellHeight);
  const double ux = std::max(tw / (double(screen.Right) - screen.Left + 1), tw / diagonal);
  const double uy = std::max(th / (double(screen.Bottom) - screen.Top + 1), th / diagonal);
  TGIS_Extent g{_t.XMin - ux, _t.YMin - uy, _t.XMax + ux, _t.YMax + uy};
  TGIS_Extent c = TileIntersect(g, FExtent);
  if (convert) {
    // Only the part of the world the layer's system can hold is converted.
    if (TGIS_CSCoordinateSystem *wgs = TGIS_CSFactory::ByEPSG(4326)) {
      const TGIS_Extent world = CS()->ExtentFromCS(wgs, TGIS_Extent{-179.9999, -89.9999, 179.9999, 89.9999});
      if (CS()->Error() == 0 && std::isfinite(world.XMin) && std::isfinite(world.XMax)) {
        g = TileIntersect(g, world);
        c = TileIntersect(c, world);
      }
    }
  }
  if (!(c.XMax > c.XMin) || !(c.YMax > c.YMin))
    return false;
  // The cells outside the cut tile are taken off its counts.
  int32_t cellsX = baseCellWidth;
  int32_t cellsY = baseCellHeight;
  if (_t.XMin < c.XMin)
    cellsX -= int32_t(Round((c.XMin - _t.XMin) / tw * baseCellWidth));
  if (_t.XMax > c.XMax)
    cellsX -= int32_t(Round((_t.XMax - c.XMax) / tw * baseCellWidth));
  if (_t.YMin < c.YMin)
    cellsY -= int32_t(Round((c.YMin - _t.YMin) / th * baseCellHeight));
  if (_t.YMax > c.YMax)
    cellsY -= int32_t(Round((_t.YMax - c.YMax) / th * baseCellHeight));
  if (cellsX <= 0 || cellsY <= 0)
    return false;
  baseCellWidth = cellsX;
  baseCellHeight = cellsY;
  FBitWidth = cellsX;
  FBitHeight = cellsY;
  TGIS_Extent b = c;
  if (convert) {
    T_TransClass trans(this);
    b = trans.LayerToMapExtent(c);
  }
  const TGIS_Extent b2 = rotated ? viewer->RotatedExtent(b) : b;
  const double sx = (b.XMax - b.XMin) / baseCellWidth;
  const double sy = -(b.YMax - b.YMin) / baseCellHeight;
  if (!(sx != 0) || !(sy != 0) || !std::isfinite(sx) || !std::isfinite(sy))
    return false;
  scaleX = sx;
  scaleY = sy;
  baseProjectedExtent = b;
  FProjectedExtent = b2;
  FExtent = c;
  FCellWidth = int32_t(std::clamp(double(Round((b2.XMax - b2.XMin) / scaleX)), 0.0, 2147483647.0));
  FCellHeight = int32_t(std::clamp(double(Round((b2.YMin - b2.YMax) / scaleY)), 0.0, 2147483647.0));
  const TGIS_Extent visible = TileIntersect(b2, v);
  if (!(visible.XMax > visible.XMin) || !(visible.YMax > visible.YMin))
    return false;
  return DrawExtent(visible);
}
