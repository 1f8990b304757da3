// Drawing a pixel store layer: the tiles of the visible part at the level the zoom needs, the rows
// of the current tile, and the reduced tiles of smoothed drawing.

#include "gis/sources/pixelstore/GisLayerPixelStore2.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/sources/pixelstore/GisFilePixelStore2.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/Math.h"
#include "platform/vcl/Bitmap.h"

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool StoreExtentHasArea(const TGIS_Extent &_e) { return _e.XMax - _e.XMin > 0 && _e.YMax - _e.YMin > 0; }

} // namespace

void TGIS_LayerPixelStoreAbstract2::Alive()
{
  TGIS_LayerAbstract::Alive();
}

// Works out the visible extent in layer units and the zoom in pixels per layer unit, has FStore
// pick the tiles for both, then draws them one by one. True also comes back when nothing of the
// layer is in view; false can mean no viewer or store, a skipped incremental paint or no tile in
// scope.
bool TGIS_LayerPixelStoreAbstract2::Draw()
{
  TGIS_Viewer *viewer = Viewer();
  if (!viewer || !FStore)
    return false;
  if (viewer->InIncrementalPaint() && !IncrementalPaint())
    return false;
  const TGIS_Extent layer = Extent();
  const double layerWidth = layer.XMax - layer.XMin;
  const double layerHeight = layer.YMax - layer.YMin;
  if (!(layerWidth > 0) || !(layerHeight > 0))
    return true;
  // The viewer's zoom counts pixels per viewer unit, so the ratio of projected to own width turns
  // it into pixels per layer unit: zoom 0.5 on a layer 1000 wide that projects to 2000 gives 1.
  double zoom = viewer->Zoom() * ((baseProjectedExtent.XMax - baseProjectedExtent.XMin) / layerWidth);

  TGIS_Extent e = ViewerScreenExtent();
  if (viewer->RotationAngle() != 0)
    e = viewer->UnrotatedExtent(e);
  const int32_t viewerEPSG = viewer->CS() ? viewer->CS()->EPSG() : 0;
  const int32_t layerEPSG = CS() ? CS()->EPSG() : 0;
  if (viewerEPSG >= 1 && layerEPSG >= 1 && viewerEPSG != layerEPSG) {
    // Clipped while still in viewer coordinates, so that only ground the layer covers is converted
    // back to its own system.
    e = GisExtentIntersection(e, baseProjectedExtent);
    e = CS()->ExtentFromCS(viewer->CS(), e);
    // A slightly finer level makes up for the resampling of the reprojection.
    zoom *= 1.2;
  }
  e = GisExtentIntersection(e, layer);
  if (!StoreExtentHasArea(e))
    return true;

  FStore->SetScope(e, zoom);
  FStore->MoveFirst();
  if (FStore->Eof())
    return false;

  double cw = 1;
  double ch = 1;
  int32_t columns = 0;
  int32_t count = 0;
  if (FAntialias) {
    const TGIS_Extent first = FStore->CurrentCell()->Extent();
    cw = first.XMax - first.XMin;
    ch = first.YMax - first.YMin;
    // Half a cell is added so that a partial last column counts: width 1100 with cells of 512
    // gives 1356 / 512 = 2.65, so 3 columns.
    columns = int32_t(Round((layerWidth + cw / 2) / cw));
    count = columns * int32_t(Round((layerHeight + ch / 2) / ch));
    if (count != scaledScopeSize) {
      scaledBmpList.assign(std::size_t(std::max(count, 0)), nullptr);
      scaledScopeSize = count;
    }
  }
  double rowYMin = FStore->CurrentCell()->Extent().YMin;
  if (FIsGridImage)
    ResetShadowColumn();

  // Each tile overwrites this, so the last one drawn decides the answer; a loop stopped before its
  // first tile gives false.
  bool result = false;
  while (!FStore->Eof() && !ViewerHourglassShake()) {
    PrepareCell();
    const TGIS_Extent tile = FStore->CurrentCell()->Extent();
    if (FAntialias && count > 0) {
      // Rows count down from the layer's top edge: with three columns, a tile two cells down and
      // one across has slot 1 + 3 * 2 = 7. The clamp keeps the index inside the list.
      const int32_t row = std::max<int32_t>(0, int32_t(Round((layer.YMax - tile.YMax) / ch)));
      const int32_t column = std::max<int32_t>(0, int32_t(Round((tile.XMin - layer.XMin) / cw)));
      const std::size_t index = std::size_t(std::clamp(column + columns * row, 0, count - 1));
      // The slot's bitmap and size become the current reduced tile, which GetZoomFactor can then
      // reuse; whatever is current after the draw goes back into the slot.
      scaledBmp = scaledBmpList[index];
      scaledWidth = scaledBmp ? scaledBmp->Width() : 0;
      scaledHeight = scaledBmp ? scaledBmp->Height() : 0;
      result = DrawReprojected(tile, false);
      scaledBmpList[index] = scaledBmp;
    } else {
      result = DrawReprojected(tile, false);
    }
    FStore->MoveNext();
    if (FIsGridImage && !FStore->Eof()) {
      const double yMin = FStore->CurrentCell()->Extent().YMin;
      // Hill shading restarts at each row of tiles.
      if (yMin != rowYMin)
        ResetShadowColumn();
      rowYMin = yMin;
    }
  }
  return result;
}

// Fills the buffer with part of one tile row, taken from the grid values, the store's colour for a
// blank cell or the tile bitmap. _start and _bytes count bytes, three to a pixel.
int32_t TGIS_LayerPixelStoreAbstract2::ReadBitmapLine(uint8_t *_buffer, int32_t _linenr, int32_t _start,
                                                      int32_t _bytes)
{
  if (!_buffer || _linenr < 0 || _start < 0 || _bytes <= 0 || !FStore)
    return 0;
  if (FIsNativeGridImage) {
    if (!arGrid || std::size_t(_linenr) >= arGrid->size())
      return 0;
    const TGIS_SingleArray &row = (*arGrid)[std::size_t(_linenr)];
    const int32_t length = int32_t(row.size());
    const int32_t first = std::min(_start / 3, length);
    const int32_t n = std::min(_bytes / 3, length - first);
    for (int32_t k = 0; k < n; ++k) {
      const float v = row[std::size_t(first + k)];
      uint32_t color;
      if (v != FNoDataValue) {
        color = GetColorRamp(v);
      } else {
        color = colorNoData;
        makeTransparent = true;
      }
      uint8_t *out = _buffer + 3 * k;
      out[0] = uint8_t(color & 0xFF);
      out[1] = uint8_t((color >> 8) & 0xFF);
      out[2] = uint8_t((color >> 16) & 0xFF);
    }
    // The tile to the right goes on with this row's shading.
    if (std::size_t(_linenr) < gridCol.size())
      gridCol[std::size_t(_linenr)] = {float(prevShadow[0]), float(prevShadow[1])};
    return _bytes;
  }

  const TBitmap *tile = FStore->CurrentCell()->Bitmap();
  if (!tile || _linenr >= tile->Height())
    return 0;
  const int32_t rowBytes = tile->Width() * 3;
  // Clipped at the tile's right edge: a row of 512 pixels has 1536 bytes, so 90 bytes asked from
  // 1500 become 36.
  const int32_t count = std::min(_bytes, rowBytes - _start);
  if (count <= 0)
    return 0;
  if (blankCell) {
    // TColor has red in its low byte while the row wants blue first, so pure red, 0x0000FF, is
    // written as 0, 0, 255.
    const TColor color = FStore->Color();
    for (int32_t k = 0; k + 2 < count; k += 3) {
      _buffer[k] = uint8_t((color >> 16) & 0xFF);
      _buffer[k + 1] = uint8_t((color >> 8) & 0xFF);
      _buffer[k + 2] = uint8_t(color & 0xFF);
    }
    return count;
  }
  std::memcpy(_buffer, tile->Image().constScanLine(_linenr) + _start, std::size_t(count));
  return count;
}

// Overwrites the pixels of an edge tile that lie beyond the layer, so that they do not reach the
// reduced tile. If 512 pixels span 512 units and pass XMax by 100, 412 columns are valid and
// columns 412 to 511 repeat column 411. The image must have 3 bytes a pixel.
void TGIS_LayerPixelStoreAbstract2::padEdgeTile(QImage &_tile) const
{
  const TGIS_Extent t = FStore->CurrentCell()->Extent();
  const TGIS_Extent l = Extent();
  const int32_t tw = _tile.width();
  const int32_t th = _tile.height();
  int32_t validWidth = tw;
  int32_t validHeight = th;
  if (t.XMax > l.XMax) {
    validWidth = tw - int32_t(Round((t.XMax - l.XMax) / ((t.XMax - t.XMin) / tw)));
    if (validWidth < 1)
      validWidth = tw;
  }
  if (t.YMin < l.YMin) {
    validHeight = th - int32_t(Round((l.YMin - t.YMin) / ((t.YMax - t.YMin) / th)));
    if (validHeight < 1)
      validHeight = th;
  }
  validWidth = std::min(validWidth, tw);
  validHeight = std::min(validHeight, th);
  // PadTileColumns: each valid row goes on with its last valid pixel.
  if (validWidth < tw)
    for (int32_t y = 0; y < validHeight; ++y) {
      uint8_t *row = _tile.scanLine(y);
      const uint8_t *last = row + 3 * (validWidth - 1);
      for (int32_t x = validWidth; x < tw; ++x)
        std::memcpy(row + 3 * x, last, 3);
    }
  // PadTileRows: the rows below repeat the last valid row.
  for (int32_t y = validHeight; y < th; ++y)
    std::memcpy(_tile.scanLine(y), _tile.constScanLine(validHeight - 1), std::size_t(tw) * 3);
}

// Returns a scale from 1/8 to 1 and, when it is below 1, leaves the tile reduced to that scale in
// scaledBmp. Drawing 512 source pixels onto 200 gives 0.390625, so a tile 512 wide is reduced to
// 200.
double TGIS_LayerPixelStoreAbstract2::GetZoomFactor(double _dwidth, double _swidth)
{
  if (!FAntialias || !FStore)
    return 1;
  double z = _swidth > 0 ? _dwidth / _swidth : 1;
  if (!std::isfinite(z))
    z = 1;
  z = std::clamp(z, 0.125, 1.0);
  // At full size the tile's own rows are read.
  if (z == 1)
    return 1;
  const TBitmap *tile = FStore->CurrentCell()->Bitmap();
  if (!tile || tile->Width() <= 0 || tile->Height() <= 0)
    return 1;
  const int32_t width = std::max(1, int32_t(Round(tile->Width() * z)));
  const int32_t height = std::max(1, int32_t(Round(tile->Height() * z)));
  const TGIS_Extent l = Extent();
  if (scaledBmp && width == scaledWidth && height == scaledHeight && l.XMin == currentExt.XMin &&
      l.YMin == currentExt.YMin)
    return z;
  currentExt = l;
  scaledWidth = width;
  scaledHeight = height;

  // Filling and padding change this image only, as QImage copies on write; the store's bitmap
  // stays as it was read. Both steps must precede the reduction.
  QImage source = tile->Image().convertToFormat(QImage::Format_BGR888);
  if (blankCell) {
    const TColor color = FStore->Color();
    source.fill(QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
  }
  padEdgeTile(source);
  TBitmap padded(source.width(), source.height(), pf24bit);
  padded.Assign(source);
  scaledBmp = std::make_shared<TBitmap>(width, height, pf24bit);
  ScaleBitmap(padded, *scaledBmp);
  ++scaledTilesMade;
  return z;
}

int32_t TGIS_LayerPixelStoreAbstract2::ReadScaledLine(uint8_t *_buffer, int32_t _linenr, int32_t _start,
                                                      int32_t _bytes)
{
  if (extZoom == 1 || !scaledBmp || scaledWidth <= 0 || scaledHeight <= 0)
    return ReadBitmapLine(_buffer, _linenr, _start, _bytes);
  if (!_buffer || _bytes <= 0)
    return 0;
  const int32_t asked = _bytes;
  const int32_t length = 3 * std::min(scaledWidth, scaledBmp->Width());
  int32_t offset = std::max(_start, 0);
  int32_t count = _bytes;
  // A request past the row's end moves left until it fits: in a row of 200 pixels, 600 bytes, 90
  // bytes from 540 are taken from 510. One that starts at 0 or exceeds the whole row is cut to the
  // row's length.
  if (offset + count > length) {
    if (offset < 1) {
      count = length - offset;
    } else {
      offset = length - count;
      if (offset < 0) {
        offset = 0;
        count = length;
      }
    }
  }
  if (count <= 0)
    return 0;
  const int32_t row = std::clamp(_linenr, 0, std::min(scaledHeight, scaledBmp->Height()) - 1);
  std::memcpy(_buffer, scaledBmp->Image().constScanLine(row) + offset, std::size_t(count));
  // What the reduced tile could not give repeats its last pixel.
  for (int32_t k = count - count % 3; count >= 3 && k + 2 < asked; k += 3)
    std::memmove(_buffer + k, _buffer + count - count % 3 - 3, 3);
  return asked;
}
