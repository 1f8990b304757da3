// Reading a pixel store layer outside drawing: values of the current tile, sampling an extent into
// a bitmap or a grid tile by tile, the transformed forms, and locating one pixel.

#include "gis/sources/pixelstore/GisLayerPixelStore2.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/render/GisParamsPixel.h"
#include "gis/sources/pixelstore/GisFilePixelStore2.h"
#include "gis/viewer/GisViewer.h"
#include "platform/vcl/Bitmap.h"

#include <algorithm>
#include <cmath>

namespace {

// Both differences must be positive, so tiles or extents that merely touch along an edge have no
// area.
bool StoreAccessHasArea(const TGIS_Extent &_e) { return _e.XMax - _e.XMin > 0 && _e.YMax - _e.YMin > 0; }

// Points on an edge count as inside, so two tiles that share an edge both hold a point on it.
bool StorePointInside(const TGIS_Point &_p, const TGIS_Extent &_e)
{
  return _p.X >= _e.XMin && _p.X <= _e.XMax && _p.Y >= _e.YMin && _p.Y <= _e.YMax;
}

} // namespace

// Without a grid tile the base class answers. With one, a cell outside the tile still returns true
// and carries FNoDataValue, so callers have to test the value and not only the result.
bool TGIS_LayerPixelStoreAbstract2::ReadPixelValue(const TPoint &_cell, TGIS_DoubleArray &_values)
{
  if (!arGrid)
    return TGIS_LayerPixelSqlAbstract::ReadPixelValue(_cell, _values);
  if (_values.empty())
    _values.resize(1);
  double value = FNoDataValue;
  if (_cell.Y >= 0 && std::size_t(_cell.Y) < arGrid->size() && _cell.X >= 0 &&
      std::size_t(_cell.X) < (*arGrid)[std::size_t(_cell.Y)].size())
    value = (*arGrid)[std::size_t(_cell.Y)][std::size_t(_cell.X)];
  _values[0] = value;
  return true;
}

int32_t TGIS_LayerPixelStoreAbstract2::ReadGridLineInternal(float *_buffer, int32_t _line, int32_t _left,
                                                            int32_t _count)
{
  if (!FIsNativeGridImage)
    return TGIS_LayerPixelSqlAbstract::ReadGridLineInternal(_buffer, _line, _left, _count);
  if (!_buffer || !arGrid || _line < 0 || std::size_t(_line) >= arGrid->size() || _left < 0)
    return 0;
  const TGIS_SingleArray &row = (*arGrid)[std::size_t(_line)];
  // The request is cut at the end of the row: 20 values from column 500 of a 512-wide row give 12.
  // A start beyond the row makes the count negative and returns 0.
  const int32_t count = std::min(_count, int32_t(row.size()) - _left);
  if (count <= 0)
    return 0;
  std::copy_n(row.begin() + _left, count, _buffer);
  return count;
}

namespace {

// The layer described as one tile at a time for the pixel layer's sampling, and as the whole
// raster again afterwards, however the sampling ends.
struct TStoreTileDescription
{
  // References to the layer's own fields, so the destructor can write the saved values back; the
  // layer must outlive this object.
  TGIS_Extent &extent;
  int32_t &bitWidth;
  int32_t &bitHeight;
  TGIS_Extent savedExtent;
  int32_t savedWidth;
  int32_t savedHeight;
  std::function<void()> restored;
  TStoreTileDescription(TGIS_Extent &_extent, int32_t &_bitWidth, int32_t &_bitHeight, std::function<void()> _restored)
      : extent(_extent), bitWidth(_bitWidth), bitHeight(_bitHeight), savedExtent(_extent), savedWidth(_bitWidth),
        savedHeight(_bitHeight), restored(std::move(_restored))
  {
  }
  ~TStoreTileDescription()
  {
    // The fields go back before the callback runs, because the callback recalculates the projected
    // extent from the restored extent.
    extent = savedExtent;
    bitWidth = savedWidth;
    bitHeight = savedHeight;
    if (restored)
      restored();
  }
  // A copy would restore the fields a second time, possibly in the middle of a walk.
  TStoreTileDescription(const TStoreTileDescription &) = delete;
  TStoreTileDescription &operator=(const TStoreTileDescription &) = delete;
};

} // namespace

bool TGIS_LayerPixelStoreAbstract2::DrawExtentToBitmap(const TGIS_Extent &_extent, TBitmap &_bitmap)
{
  if ((Viewer() && Viewer()->InIncrementalPaint() && !IncrementalPaint()) || !FStore)
    return false;
  const double width = _extent.XMax - _extent.XMin;
  const TGIS_Extent e = GisExtentIntersection(_extent, Extent());
  if (!StoreAccessHasArea(e) || !(width > 0) || _bitmap.Width() <= 0)
    return false;
  // Taken from the whole requested width, not the part inside the layer: 800 pixels for 400 units
  // is a zoom of 2 even if only half of the request meets the raster.
  const double zoom = _bitmap.Width() / width;
  baseCellWidth = baseCellHeight = FCellWidth = FCellHeight = TGIS_FilePixelStoreAbstract2::CellSize;
  bool result = false;
  {
    // Created after the layer's extent was used above, since the loop replaces FExtent with that
    // of each tile. The inner block ends its life, and so restores the layer, before the method
    // returns.
    TStoreTileDescription description(FExtent, FBitWidth, FBitHeight, [this] { RecalcProjectedExtent(); });
    FStore->SetScope(e, zoom);
    for (FStore->MoveFirst(); !FStore->Eof(); FStore->MoveNext()) {
      PrepareCell();
      FExtent = FStore->CurrentCell()->Extent();
      // The tile is the raster the pixel layer samples.
      FBitWidth = FBitHeight = TGIS_FilePixelStoreAbstract2::CellSize;
      RecalcProjectedExtent();
      // The call stands before the || so that it runs for each tile; the other way round, drawing
      // would stop after the first tile that succeeded.
      result = TGIS_LayerPixelSqlAbstract::DrawExtentToBitmap(_extent, _bitmap) || result;
    }
  }
  return result;
}

bool TGIS_LayerPixelStoreAbstract2::ReadGridForExtent(const TGIS_Extent &_extent, TGIS_GridArray &_grid)
{
  if ((Viewer() && Viewer()->InIncrementalPaint() && !IncrementalPaint()) || !FStore || _grid.empty())
    return false;
  const TGIS_Extent e = GisExtentIntersection(_extent, Extent());
  if (!StoreAccessHasArea(e))
    return false;
  const double zoom = double(_grid.front().size()) / (e.XMax - e.XMin);
  bool result = false;
  {
    // No callback is needed, because this loop does not recalculate the projected extent.
    TStoreTileDescription description(FExtent, FBitWidth, FBitHeight, nullptr);
    FStore->SetScope(e, zoom);
    for (FStore->MoveFirst(); !FStore->Eof(); FStore->MoveNext()) {
      PrepareCell();
      FExtent = FStore->CurrentCell()->Extent();
      baseCellWidth = baseCellHeight = TGIS_FilePixelStoreAbstract2::CellSize;
      FBitWidth = FBitHeight = TGIS_FilePixelStoreAbstract2::CellSize;
      result = TGIS_LayerPixelSqlAbstract::ReadGridForExtent(_extent, _grid) || result;
    }
  }
  return result;
}

bool TGIS_LayerPixelStoreAbstract2::isTransformNeeded() const
{
  return IsCSConversionNeeded() || IsViewerRotated() || baseRotation;
}

bool TGIS_LayerPixelStoreAbstract2::GetBitmapInternal(const TGIS_Extent &_extent, TBitmap &_bitmap)
{
  if (!isTransformNeeded()) {
    // The result is ignored: without a transform the method returns true even when no tile met the
    // extent.
    DrawExtentToBitmap(_extent, _bitmap);
    return true;
  }
  if (!StoreAccessHasArea(GisExtentIntersection(_extent, ProjectedExtent())))
    return false;
  RecalcProjectedExtent();
  GetTransformedBitmap(_bitmap, _extent, _bitmap.Width(), _bitmap.Height());
  return true;
}

bool TGIS_LayerPixelStoreAbstract2::GetGrid(const TGIS_Extent &_extent, TGIS_GridArray &_grid)
{
  if (!isTransformNeeded()) {
    ReadGridForExtent(_extent, _grid);
    return true;
  }
  if (_grid.empty() || !StoreAccessHasArea(GisExtentIntersection(_extent, ProjectedExtent())))
    return false;
  // For the transform the cell is as large as the whole raster; the 512-pixel cells that tile
  // reading expects are put back afterwards.
  baseCellWidth = FCellWidth = FBitWidth;
  baseCellHeight = FCellHeight = FBitHeight;
  RecalcProjectedExtent();
  GetTransformedGrid(_grid, _extent, int32_t(_grid.front().size()), int32_t(_grid.size()));
  baseCellWidth = baseCellHeight = FCellWidth = FCellHeight = TGIS_FilePixelStoreAbstract2::CellSize;
  return true;
}

// Tests the point against the projected extent first, then again in the layer's own coordinates
// after unprojecting, since the first can be wider than the raster. It then finds the tile,
// computes the cell, reads the stored pixel and finally maps its colour.
bool TGIS_LayerPixelStoreAbstract2::Locate(const TGIS_Point &_ptg, TGIS_PixelBGR &_rgbMapped,
                                           TGIS_DoubleArray &_nativesVals, bool &_transparency)
{
  if (!FStore || !StorePointInside(_ptg, ProjectedExtent()))
    return false;
  const TGIS_Point p = Unproject(_ptg);
  const TGIS_Extent layer = Extent();
  if (!StorePointInside(p, layer))
    return false;
  TGIS_Viewer *viewer = Viewer();
  if (viewer && viewer->InIncrementalPaint() && !IncrementalPaint())
    return false;

  // The tile presented last is used again while it holds the point, so repeated queries nearby
  // need no walk through the store.
  if (!hasPresentedCell || !StorePointInside(p, presentedExtent)) {
    TGIS_Extent scope = layer;
    // Without a viewer the zoom asks for one output pixel per raster pixel: a pixel size of 0.5
    // gives 2.
    double zoom = FStore->PixelSize() > 0 ? 1 / FStore->PixelSize() : 0;
    if (viewer) {
      scope = GisExtentIntersection(ViewerScreenExtent(), layer);
      zoom = viewer->Zoom();
    }
    FStore->SetScope(scope, zoom);
    bool found = false;
    for (FStore->MoveFirst(); !FStore->Eof(); FStore->MoveNext())
      if (StorePointInside(p, FStore->CurrentCell()->Extent())) {
        found = true;
        // Leaving the loop here keeps the store on the tile found, which is the one PrepareCell
        // presents.
        break;
      }
    if (!found)
      return false;
    PrepareCell();
  }

  const TGIS_Extent t = presentedExtent;
  if (baseCellWidth <= 0 || baseCellHeight <= 0)
    return false;
  // The pixel size comes from the presented tile, since a coarser level has larger pixels. A tile
  // 1024 units wide has pixels of 2 units, so a point 5 units below its top is in row trunc(-5 /
  // -2) = 2.
  const double px = (t.XMax - t.XMin) / baseCellWidth;
  const double py = (t.YMin - t.YMax) / baseCellHeight;
  if (!(px > 0) || !(py < 0))
    return false;
  const double rasterRow = std::trunc((p.Y - layer.YMax) / py);
  const double rasterColumn = std::trunc((p.X - layer.XMin) / px);
  const double r = std::trunc((p.Y - t.YMax) / py);
  const double c = std::trunc((p.X - t.XMin) / px);
  // The cell must lie in the raster as well as in the tile, because edge tiles reach beyond the
  // raster.
  if (!(rasterRow >= 0 && rasterRow < FBitHeight && rasterColumn >= 0 && rasterColumn < FBitWidth && r >= 0 &&
        r < baseCellHeight && c >= 0 && c < baseCellWidth))
    return false;
  const TPoint cell{int32_t(c), int32_t(r)};

  // The smoothed reader delivers rows of the reduced tile, where this cell's row and column do not
  // apply, so the plain reader is put in place for the one pixel and the setting is restored
  // below.
  const bool smoothed = !FIsNativeGridImage && FAntialias;
  if (smoothed)
    SetAntialias(false);
  SetShadow(false);
  uint8_t triplet[3] = {0, 0, 0};
  // The start is a byte offset at 3 bytes a pixel: column 10 starts at byte 30.
  if (getLineFunc)
    getLineFunc(triplet, cell.Y, 3 * cell.X, 3);
  if (FIsNativeGridImage) {
    _nativesVals.assign(1, 0.0);
    ReadPixelValue(cell, _nativesVals);
  } else {
    // Taken before the colour steps below change the triplet, so the native values are those read
    // from the tile.
    _nativesVals = {double(triplet[0]), double(triplet[1]), double(triplet[2])};
  }
  ReplaceZeroChannels(triplet, 3);
  if (FIsNativeGridImage)
    ApplyColorChain(triplet, false, false);
  else
    ApplyColorChain(triplet, PixelParams()->GrayScale(), makeSomeCorrection);
  if (smoothed)
    SetAntialias(true);
  _rgbMapped = TGIS_PixelBGR{triplet[0], triplet[1], triplet[2]};
  // Judged on the mapped colour, after the colour chain has run.
  _transparency = makeTransparent && IsTransparentPixel(triplet[0], triplet[1], triplet[2]);
  return true;
}
