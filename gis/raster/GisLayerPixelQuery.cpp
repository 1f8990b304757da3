// Single rows, cells and pixels of a raster: colour and grid rows, one value, the pixel under a map
// point, and the count of pixels whose values lie in a range. Arguments out of range give the
// neutral answer (0, false or the no-value mark) and change nothing.

#include "gis/raster/GisLayerPixel.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/render/GisParamsPixel.h"
#include "gis/render/GisParamsSection.h"

#include <cmath>

// Answers small questions about the raster by two routes. Colours come from getLineFunc, and the
// area is made ready before it is called: GetZoomFactor, then FormatPrepare, then WaitForFormat.
// Values come from ReadGridLineInternal, which copies an imported grid or falls back on that same
// line reader. ReadGridLine, ReadPixelValue and ReadGridValue call it without preparing an area,
// while Locate and CountPixels prepare one first. WriteGridValue touches only the imported grid.
int32_t TGIS_LayerPixel::ReadRGBLine(uint8_t *_buffer, int32_t _line, int32_t _left, int32_t _count)
{
  // The sum is taken in 64 bits, so a huge _count cannot wrap round and pass the test.
  if (!_buffer || _left < 0 || _count <= 0 || int64_t(_left) + _count - 1 >= baseCellWidth || _line < 0 ||
      _line >= baseCellHeight)
    return 0;
  Alive();
  GetZoomFactor(FBitWidth, FBitWidth);
  const TRect rect(_left, _line, _left + _count - 1, _line);
  FormatPrepare(rect);
  WaitForFormat(&rect);
  if (!getLineFunc)
    return 0;
  // The reader works in bytes, hence the factor 3 on the way in and out; a negative result counts
  // as no pixels.
  return std::max(getLineFunc(_buffer, _line, _left * 3, _count * 3), 0) / 3;
}

int32_t TGIS_LayerPixel::ReadGridLine(TGIS_SingleArray &_buffer, int32_t _line, int32_t _left, int32_t _count)
{
  Alive();
  if (_left < 0 || _count <= 0 || _line < 0 || _line >= baseCellHeight || int64_t(_left) + _count > baseCellWidth)
    return 0;
  // Grown when too short but not shrunk, so a longer buffer keeps its old values past _count.
  if (int64_t(_buffer.size()) < _count)
    _buffer.resize(std::size_t(_count));
  return ReadGridLineInternal(_buffer.data(), _line, _left, _count);
}

bool TGIS_LayerPixel::ReadPixelValue(const TPoint &_cell, TGIS_DoubleArray &_values)
{
  if (_cell.X < 0 || _cell.Y < 0 || _cell.X >= baseCellWidth || _cell.Y >= baseCellHeight)
    return false;
  // The caller sizes _values beforehand: one slot for a grid, three for an image. It is checked
  // here, not resized.
  const std::size_t needed = FIsGridImage ? 1 : 3;
  if (_values.size() < needed)
    return false;
  // Read into a local, so a failed read leaves _values as it was.
  float value = 0;
  if (ReadGridLineInternal(&value, _cell.Y, _cell.X, 1) != 1)
    return false;
  _values[0] = value;
  for (std::size_t k = 1; k < needed; ++k)
    _values[k] = 0;
  return true;
}

void TGIS_LayerPixel::WriteGridValue(int32_t _line, int32_t _left, float _value)
{
  if (_line < 0 || _left < 0 || _line >= FBitHeight || _left >= FBitWidth || std::size_t(_line) >= impGrid.size())
    return;
  TGIS_SingleArray &row = impGrid[std::size_t(_line)];
  if (std::size_t(_left) < row.size())
    row[std::size_t(_left)] = _value;
}

float TGIS_LayerPixel::ReadGridValue(int32_t _line, int32_t _left)
{
  if (_line < 0 || _left < 0 || _line >= baseCellHeight || _left >= baseCellWidth)
    return GIS_GRID_NOVALUE;
  // The one-cell buffer is a member kept between calls, so calls on the same layer must not
  // overlap.
  if (gridValBuf.empty())
    gridValBuf.resize(1);
  if (ReadGridLineInternal(gridValBuf.data(), _line, _left, 1) != 1)
    return GIS_GRID_NOVALUE;
  return gridValBuf[0];
}

bool TGIS_LayerPixel::Locate(const TGIS_Point &_ptg, TGIS_PixelBGR &_rgbMapped, TGIS_DoubleArray &_nativesVals,
                             bool &_transparency)
{
  if (!IsOpened())
    Open();
  const TGIS_Extent projected = ProjectedExtent();
  // The negated form also refuses NaN coordinates, for which each comparison is false.
  if (!(_ptg.X >= projected.XMin && _ptg.X <= projected.XMax && _ptg.Y >= projected.YMin &&
        _ptg.Y <= projected.YMax) ||
      baseCellWidth <= 0 || baseCellHeight <= 0)
    return false;
  // A reprojected raster need not fill its projected box, so the point is tested again in the
  // layer's own coordinates.
  const TGIS_Point local = Unproject(_ptg);
  const TGIS_Extent extent = Extent();
  if (!(local.X >= extent.XMin && local.X <= extent.XMax && local.Y >= extent.YMin && local.Y <= extent.YMax))
    return false;
  // With X from 0 to 100 over 50 columns, a point at 37 gives 37 / 2 = 18.5, so column 18.
  const double column = std::trunc((local.X - extent.XMin) / ((extent.XMax - extent.XMin) / baseCellWidth));
  // Rows count down from YMax. Both differences are negative, so the quotient is positive: Y 37 in
  // 0 to 100 over 50 rows gives -63 / -2 = 31.5, row 31.
  const double row = std::trunc((local.Y - extent.YMax) / ((extent.YMin - extent.YMax) / baseCellHeight));
  // A point exactly on the right or bottom edge gives an index equal to the size and is refused.
  // The test is made on doubles because casting NaN or an out-of-range value to int32_t is
  // undefined.
  if (!(column >= 0 && column < baseCellWidth && row >= 0 && row < baseCellHeight))
    return false;
  const TPoint cell{int32_t(column), int32_t(row)};

  Alive();
  GetZoomFactor(baseCellWidth, baseCellWidth);
  SetShadow(false);
  partSrcRect = TRect(cell.X, cell.Y, cell.X + 1, cell.Y + 1);
  FormatPrepare(partSrcRect);
  const TRect prepare = partSrcRect;
  WaitForFormat(&prepare);

  uint8_t triplet[3] = {0, 0, 0};
  if (getLineFunc)
    getLineFunc(triplet, cell.Y, 3 * cell.X, 3);

  // Native values are taken before ReplaceZeroChannels and ApplyColorChain change the triplet, so
  // the caller gets what was read alongside the colour as displayed.
  if (FIsGridImage || is48BitsPerPixel) {
    _nativesVals.assign(FIsGridImage ? 1 : 3, 0.0);
    if (!ReadPixelValue(cell, _nativesVals)) {
      _nativesVals.clear();
      return false;
    }
  } else {
    _nativesVals = {double(triplet[0]), double(triplet[1]), double(triplet[2])};
  }
  if (realBitCount == 24)
    ReplaceZeroChannels(triplet, 3);
  if (!FIsGridImage)
    ApplyColorChain(triplet, PixelParams()->GrayScale(), makeSomeCorrection);
  _rgbMapped = TGIS_PixelBGR{triplet[0], triplet[1], triplet[2]};
  _transparency = makeTransparent && IsTransparentPixel(triplet[0], triplet[1], triplet[2]);
  return true;
}

// Samples the area at the density _zoom asks for. Both ends of a range are included, and an image
// pixel counts only when all three channels fit, with the ranges given in blue, green, red order.
int32_t TGIS_LayerPixel::CountPixels(const TGIS_DoubleArray &_ntvsValsStart, const TGIS_DoubleArray &_ntvsValsStop,
                                     const TGIS_Extent &_extent, double _zoom)
{
  const TGIS_Extent extent = Extent();
  const std::size_t needed = FIsGridImage ? 1 : 3;
  if (!GisExtentsOverlap(_extent, extent) || _ntvsValsStart.size() < needed || _ntvsValsStop.size() < needed ||
      scaleX == 0 || scaleY == 0 || !(_zoom > 0) || baseCellWidth <= 0 || baseCellHeight <= 0)
    return 0;
  const TGIS_Extent part = GisExtentIntersection(_extent, extent);
  double x0 = (part.XMin - extent.XMin) / scaleX;
  double x1 = (part.XMax - extent.XMin) / scaleX;
  double y0 = (part.YMax - extent.YMax) / scaleY;
  double y1 = (part.YMin - extent.YMax) / scaleY;
  const double g = GetZoomFactor((x1 - x0) * _zoom, x1 - x0);
  if (!(g > 0))
    return 0;
  // Samples wanted per prepared row or column: _zoom 0.25 over rows prepared at g 0.5 gives 0.5,
  // so every second row is used. Above 1 a row still counts once, since it is visited once.
  const double step = _zoom / g;
  x0 *= g;
  x1 *= g;
  y0 *= g;
  y1 *= g;
  // The absolute value makes the result independent of the sign of scaleY.
  const int32_t left = int32_t(std::trunc(std::abs(x0)));
  const int32_t top = int32_t(std::trunc(std::abs(y0)));
  const int32_t right = std::min(int32_t(std::trunc(std::abs(x1))), FBitWidth - 1);
  const int32_t bottom = std::min(int32_t(std::trunc(std::abs(y1))), FBitHeight - 1);
  if (right < left || bottom < top)
    return 0;
  const TRect rect(left, top, right, bottom);
  FormatPrepare(rect);
  WaitForFormat(&rect);

  // Only this many rows exist once the image has been reduced by g.
  const int32_t rowLimit = std::min(int32_t(std::trunc(baseCellHeight * g)), baseCellHeight);
  std::vector<float> values(FIsGridImage ? std::size_t(baseCellWidth) : 0);
  std::vector<uint8_t> pixels(FIsGridImage ? 0 : std::size_t(right - left + 1) * 3);
  int32_t count = 0;
  double rowAcc = 0;
  for (int32_t row = top; row <= bottom && row < rowLimit; ++row) {
    rowAcc += step;
    if (rowAcc < 1)
      continue;
    rowAcc -= 1;
    if (FIsGridImage) {
      if (ReadGridLineInternal(values.data(), row, 0, baseCellWidth) <= 0)
        continue;
    } else {
      SetShadowEx(PixelParams()->GridShadow(), row);
      if (!getLineFunc)
        return count;
      getLineFunc(pixels.data(), row, 3 * left, int32_t(pixels.size()));
    }
    // Restarted for each row, so the same columns are sampled in all of them.
    double columnAcc = 0;
    for (int32_t column = left; column <= right && column < baseCellWidth; ++column) {
      columnAcc += step;
      if (columnAcc < 1)
        continue;
      columnAcc -= 1;
      if (FIsGridImage) {
        const double value = values[std::size_t(column)];
        if (_ntvsValsStart[0] <= value && value <= _ntvsValsStop[0])
          ++count;
        continue;
      }
      // Image rows were read from left on, but grid rows from column 0, which is why only this
      // index is shifted.
      const uint8_t *pixel = pixels.data() + 3 * std::size_t(column - left);
      bool inside = true;
      for (std::size_t k = 0; k < 3; ++k)
        inside = inside && _ntvsValsStart[k] <= pixel[k] && pixel[k] <= _ntvsValsStop[k];
      if (inside)
        ++count;
    }
  }
  return count;
}
