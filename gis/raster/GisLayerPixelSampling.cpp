// The part of a raster inside a map extent handed out as a 24-bit bitmap or a grid of values, each
// destination pixel stepping onto the nearest source pixel; grid rows read from the raster.

#include "gis/raster/GisLayerPixel.h"

#include "gis/render/GisParamsPixel.h"
#include "platform/vcl/Bitmap.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Marks cells without a value in the grids handed out, whatever no-data value the layer itself
// uses.
constexpr float SampledGridNoValue = -99999;

// In the default rounding mode halves go to the even number: 2.5 gives 2 and 3.5 gives 4.
int32_t SamplingRound(double _value) { return int32_t(std::nearbyint(_value)); }

bool SamplingExtentIsValid(const TGIS_Extent &_extent)
{
  // Infinite or NaN bounds would end in casts to int32_t that are undefined.
  return std::isfinite(_extent.XMin) && std::isfinite(_extent.YMin) && std::isfinite(_extent.XMax) &&
         std::isfinite(_extent.YMax);
}

bool SamplingExtentsTouch(const TGIS_Extent &_x, const TGIS_Extent &_e)
{
  // Extents that share only an edge count as touching.
  return !(_x.XMin > _e.XMax || _x.XMax < _e.XMin || _x.YMin > _e.YMax || _x.YMax < _e.YMin);
}

// Where the requested extent X meets the raster's extent E, for destination cells of bx x by map
// units over source pixels of ex x ey map units.
struct TSamplingPlacement
{
  int32_t firstColumn = 0; // destination
  int32_t firstRow = 0;
  int32_t c0 = 0; // source
  int32_t r0 = 0;
  double px = 0; // phases, in destination cells
  double py = 0;
  double left = 0; // the covered part of X
  double right = 0;
  double bottom = 0;
  double top = 0;
};

// Each axis has two cases. If the request starts inside the raster, the first source index and the
// phase are set; if it starts outside, the number of destination cells to leave free is set
// instead.
TSamplingPlacement PlaceSampling(const TGIS_Extent &_x, const TGIS_Extent &_e, double _bx, double _by, double _ex,
                                 double _ey, double _zx, double _zy)
{
  TSamplingPlacement p;
  if (_x.XMin >= _e.XMin) {
    // With source pixels 10 wide, destination cells 5 wide and a start 25 past the raster's edge,
    // columns is 2.5. So c0 is 2 and px is 0.5 * 2 = 1: one destination cell of source pixel 2
    // lies before the start.
    const double columns = (_x.XMin - _e.XMin) / _ex;
    p.c0 = int32_t(columns);
    p.px = (columns - p.c0) * _zx;
  } else {
    // A request starting 20 units left of the raster with cells 5 wide leaves 4 columns free.
    p.firstColumn = SamplingRound((_e.XMin - _x.XMin) / _bx);
  }
  if (_x.YMax > _e.YMax) {
    p.firstRow = SamplingRound(std::abs((_x.YMax - _e.YMax) / _by));
  } else {
    // Rows count from the top edge down, so the distance is measured from YMax.
    const double rows = (_e.YMax - _x.YMax) / _ey;
    p.r0 = int32_t(rows);
    p.py = (rows - p.r0) * _zy;
  }
  p.left = std::max(_x.XMin, _e.XMin);
  p.right = std::min(_x.XMax, _e.XMax);
  p.bottom = std::max(_x.YMin, _e.YMin);
  p.top = std::min(_x.YMax, _e.YMax);
  return p;
}

// The accumulator start of an axis: the phase when enlarging, the global grid when reducing.
double SamplingAccStart(double _zoom, double _phase, int32_t _first)
{
  // Enlarging by 2 with phase 1 starts at 1, so the first source pixel fills one cell and later
  // ones two. When reducing, the start keeps the fraction of the absolute position: at zoom 0.25,
  // starts at columns 0 and 6 both go on to take columns 8, 12 and 16, so neighbouring extents
  // agree on their pixels.
  return _zoom > 1 ? _zoom - _phase : _first * _zoom + 1 - std::trunc(_zoom * _first);
}

} // namespace

// Places the request on the raster, rescales that placement to the reduced image GetZoomFactor
// selects, then walks the source rows, repeating or skipping them to fit. Bitmap pixels the raster
// does not cover keep what they held.
bool TGIS_LayerPixel::DrawExtentToBitmap(const TGIS_Extent &_extent, TBitmap &_bitmap)
{
  const TGIS_Extent e = Extent();
  if (!SamplingExtentIsValid(_extent) || !SamplingExtentsTouch(_extent, e) || FCellWidth == 0 || FCellHeight == 0 ||
      _bitmap.Width() <= 0 || _bitmap.Height() <= 0 || baseCellWidth <= 0 || baseCellHeight <= 0)
    return false;
  const int32_t w = _bitmap.Width();
  const int32_t h = _bitmap.Height();
  if (_bitmap.PixelFormat() != pf24bit)
    _bitmap.SetPixelFormat(pf24bit);
  Alive();
  rowsNr = 1;

  const double bx = (_extent.XMax - _extent.XMin) / w;
  const double by = (_extent.YMax - _extent.YMin) / h;
  if (!(bx > 0) || !(by > 0))
    return false;
  const double ex = (e.XMax - e.XMin) / baseCellWidth;
  const double ey = (e.YMax - e.YMin) / baseCellHeight;
  if (!(ex > 0) || !(ey > 0))
    return false;
  // Destination pixels per source pixel: above 1 enlarges, below 1 reduces.
  double zx = ex / bx;
  double zy = ey / by;
  TSamplingPlacement p = PlaceSampling(_extent, e, bx, by, ex, ey, zx, zy);

  const int32_t wn0 = SamplingRound((p.right - p.left) / bx);
  // Both end columns are included: with pixels 10 wide, a part from 25 to 47 touches columns 2, 3
  // and 4, and 4 - 2 + 1 = 3.
  int32_t cn = int32_t((p.right - e.XMin) / ex) - int32_t((p.left - e.XMin) / ex) + 1;
  if (cn <= 0)
    return false;
  // The columns read never start past the row nor run beyond it.
  if (p.c0 >= baseCellWidth)
    p.c0 = std::max(0, baseCellWidth - cn);
  cn = std::min(cn, baseCellWidth - p.c0);
  int32_t rn = SamplingRound((p.top - p.bottom) / ey);

  const TGIS_Extent projected = ProjectedExtent();
  const double projectedWidth = projected.XMax - projected.XMin;
  // The width of the request in raster pixels, measured against the projected extent, is what
  // GetZoomFactor compares with the bitmap width.
  const double sourceWidth = projectedWidth > 0 ? (_extent.XMax - _extent.XMin) * BitWidth() / projectedWidth : 0;
  const double f = GetZoomFactor(w, sourceWidth);
  extZoom = f;
  Alive();
  int32_t lastRow = baseCellHeight - 1;
  // From here on source positions are those of the reduced image. At f 0.5, column 20 becomes 10
  // and a zoom of 0.25 becomes 0.5, so each source and zoom figure must be scaled together.
  if (f != 1 && f > 0) {
    p.c0 = SamplingRound(p.c0 * f);
    cn = std::max(1, SamplingRound(cn * f));
    rn = SamplingRound(rn * f);
    lastRow = SamplingRound(f * baseCellHeight) - 1;
    zx /= f;
    zy /= f;
    p.px /= f;
    p.py /= f;
    // Rounding c0 moved the start, so the phase is worked out anew. Pixels of 10 at f 0.5 are 20
    // wide; a start 130 in lies at column 6.5, c0 is 6 and px is half of zx.
    if (p.c0 > 0)
      p.px = ((_extent.XMin - e.XMin) / (ex / f) - p.c0) * zx;
    p.r0 = SamplingRound(f * p.r0);
    if (p.r0 > 0)
      p.py = ((e.YMax - _extent.YMax) / (ey / f) - p.r0) * zy;
  }
  p.r0 = std::clamp(p.r0, 0, std::max(lastRow, 0));

  int32_t hn = SamplingRound((p.top - p.bottom) / by);
  int32_t wn = wn0;
  if (wn <= 0 || hn <= 0)
    return false;
  // Offset and width were rounded separately, so their sum can pass the bitmap's edge by a pixel.
  wn = std::min(wn, w - p.firstColumn);
  hn = std::min(hn, h - p.firstRow);
  if (wn <= 0 || hn <= 0)
    return false;

  double rowAcc = SamplingAccStart(zy, p.py, p.r0);
  // An enlarged part begins and ends inside source rows, so it needs a row or two beyond the
  // rounded count.
  if (zy > 1)
    rn += std::trunc(zy * (rn + 1) + (zy - p.py)) < h ? 2 : 1;
  rn = std::clamp(rn, 1, lastRow - p.r0 + 1);
  const double columnAcc = SamplingAccStart(zx, p.px, p.c0);

  // Right and bottom lie one past the last column and row, hence the Bottom - 1 below.
  partSrcRect = TRect(p.c0, p.r0, p.c0 + cn, p.r0 + rn);
  FormatPrepare(partSrcRect);
  int32_t sourceRow = p.r0;
  if (hn < rn && p.r0 > 0)
    sourceRow = std::min(sourceRow + 1, lastRow);
  const int32_t lastPartRow = std::min(partSrcRect.Bottom - 1, lastRow);

  const TGIS_ParamsPixel *style = PixelParams();
  // The alpha plane is packed at wn bytes a row for hn rows, not at the bitmap's width, and
  // alphaBuffer must have room for that.
  const bool alpha = isPartialTransparent && alphaBuffer;
  std::vector<uint8_t> line(std::size_t(3) * std::size_t(cn), 0);
  std::vector<uint8_t> alphaLine(alpha ? std::size_t(cn) : 0, 0);
  int32_t alphaRows = 0;
  int32_t bitmapRow = p.firstRow;
  int32_t filled = 0;
  // Each source row adds zy to rowAcc, and each whole unit is one bitmap row to fill. At zy 2.5 a
  // row is written two or three times; at 0.25 three rows in four pass without being read.
  while (filled < hn && bitmapRow < h) {
    if (rowAcc >= 1) {
      const int32_t row = std::clamp(sourceRow, 0, std::max(lastPartRow, 0));
      SetShadowEx(style->GridShadow(), row);
      WaitForFormat(nullptr);
      getLineFunc(line.data(), row, 3 * p.c0, int32_t(line.size()));
      if (alpha) {
        // ApplyLineTransparency takes the alpha band out of the triplets just read.
        if (!defaultPartialTransparent)
          workAlpha = line.data();
        ApplyLineTransparency(alphaLine.data(), row, p.c0, cn);
        // Counts down a copy of rowAcc, because the colour loop below needs the same value to
        // repeat the row equally often.
        for (double copy = rowAcc; copy >= 1 && alphaRows < hn; copy -= 1, ++alphaRows)
          ResampleAlphaLine(alphaLine.data(), alphaBuffer + std::size_t(alphaRows) * std::size_t(wn), cn, wn,
                            columnAcc);
      }
      while (rowAcc >= 1 && filled < hn && bitmapRow < h) {
        uint8_t *out = _bitmap.ScanLine(bitmapRow);
        // Each bitmap row starts from the same accumulator, which keeps columns aligned from row
        // to row.
        double acc = columnAcc;
        int32_t source = 0;
        int32_t column = p.firstColumn;
        for (int32_t done = 0; column < w && done < wn;) {
          if (acc >= 1) {
            const uint8_t *pixel = line.data() + 3 * source;
            const bool black = pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0;
            // Black marks only what the raster does not cover.
            for (int32_t k = 0; k < 3; ++k)
              out[3 * column + k] = black ? 1 : pixel[k];
            ++column;
            ++done;
            acc -= 1;
          } else {
            // Held at the last pixel, so accumulated rounding repeats that pixel instead of
            // reading past the line.
            source = std::min(source + 1, cn - 1);
            acc += zx;
          }
        }
        rowAcc -= 1;
        ++bitmapRow;
        ++filled;
      }
    }
    rowAcc += zy;
    sourceRow = std::min(sourceRow + 1, lastRow);
  }
  if (alpha) {
    // Rows that got no alpha become 0 rather than keeping old contents.
    if (alphaRows < hn)
      std::memset(alphaBuffer + std::size_t(alphaRows) * std::size_t(wn), 0,
                  std::size_t(hn - alphaRows) * std::size_t(wn));
    // workAlpha points into the local line buffer and must not outlive it.
    if (!defaultPartialTransparent)
      workAlpha = nullptr;
  }
  return true;
}

// Fills a grid whose size is already set by the caller. An image goes through DrawExtentToBitmap
// and becomes brightness; a grid has its values resampled row by row with the same accumulator
// method.
bool TGIS_LayerPixel::ReadGridForExtent(const TGIS_Extent &_extent, TGIS_GridArray &_grid)
{
  const TGIS_Extent e = Extent();
  const int32_t rows = int32_t(_grid.size());
  // The first row sets the column count; shorter rows later on are filled only as far as they
  // reach.
  const int32_t columns = rows > 0 ? int32_t(_grid.front().size()) : 0;
  if (!SamplingExtentIsValid(_extent) || !SamplingExtentsTouch(_extent, e) || FCellWidth == 0 || FCellHeight == 0 ||
      rows == 0 || columns == 0 || baseCellWidth <= 0 || baseCellHeight <= 0)
    return false;

  if (!FIsGridImage) {
    // An image: rendered, then weighted to one value a pixel.
    TBitmap bitmap(columns, rows, pf24bit);
    bitmap.ImageForWriting().fill(Qt::black);
    if (!DrawExtentToBitmap(_extent, bitmap))
      return false;
    for (int32_t r = 0; r < rows; ++r) {
      const uint8_t *pixels = bitmap.ScanLine(r);
      TGIS_SingleArray &out = _grid[std::size_t(r)];
      const int32_t width = std::min<int32_t>(columns, int32_t(out.size()));
      for (int32_t c = 0; c < width; ++c) {
        const uint8_t blue = pixels[3 * c];
        const uint8_t green = pixels[3 * c + 1];
        const uint8_t red = pixels[3 * c + 2];
        float &cell = out[std::size_t(c)];
        // Black is what drawing leaves where the raster does not reach (it writes black as 1, 1, 1).
        if (blue == 0 && green == 0 && red == 0)
          continue;
        // A transparent pixel changes the cell only if that holds the layer's no-data value, so a
        // value put there earlier survives.
        if (IsTransparentPixel(blue, green, red)) {
          if (cell == FNoDataValue)
            cell = SampledGridNoValue;
        } else {
          // The weights add up to 1: red 100, green 200 and blue 50 give 35 + 90 + 10 = 135.
          cell = float(0.35 * red + 0.45 * green + 0.2 * blue);
        }
      }
    }
    return true;
  }

  Alive();
  const double gx = (_extent.XMax - _extent.XMin) / columns;
  const double gy = (_extent.YMax - _extent.YMin) / rows;
  if (!(gx > 0) || !(gy > 0))
    return false;
  const double ex = (e.XMax - e.XMin) / baseCellWidth;
  const double ey = (e.YMax - e.YMin) / baseCellHeight;
  if (!(ex > 0) || !(ey > 0))
    return false;
  double zx = ex / gx;
  double zy = ey / gy;
  TSamplingPlacement p = PlaceSampling(_extent, e, gx, gy, ex, ey, zx, zy);
  if (p.firstColumn > columns - 1 || p.firstRow > rows - 1)
    return false;

  int32_t wn = SamplingRound((p.right - p.left) / gx);
  int32_t cn = int32_t((p.right - e.XMin) / ex) - int32_t((p.left - e.XMin) / ex);
  // A request narrower than a source pixel still needs one column to read.
  if (cn == 0)
    cn = 1;
  int32_t rn = SamplingRound((p.top - p.bottom) / ey);

  const double f = GetZoomFactor(wn, cn);
  Alive();
  int32_t lastReadable = baseCellHeight - 1;
  // Only a reduction rescales the placement here, and the phases are then dropped rather than
  // recomputed.
  if (f < 1 && f > 0) {
    p.c0 = SamplingRound(p.c0 * f);
    cn = std::max(1, SamplingRound(cn * f));
    rn = SamplingRound(rn * f);
    p.r0 = SamplingRound(p.r0 * f);
    lastReadable = SamplingRound(f * baseCellHeight) - 1;
    zx /= f;
    zy /= f;
    p.px = 0;
    p.py = 0;
  }
  int32_t hn = SamplingRound((p.top - p.bottom) / gy);
  // At least one cell is filled, even where the raster covers less than half of one.
  wn = std::min(std::max(wn, 1), columns - p.firstColumn);
  hn = std::min(std::max(hn, 1), rows - p.firstRow);
  double rowAcc = SamplingAccStart(zy, p.py, p.r0);

  // An image of several bands read as a grid takes the layer's band for the call.
  TGIS_ParamsPixel *style = PixelParams();
  const int32_t styleBand = style->GridBand();
  const bool bandSwitched = FBandsCount > 3;
  if (bandSwitched) {
    // The band has to be in the style before PrepareDrawSettings runs.
    style->SetGridBand(FGridBand);
    PrepareDrawSettings();
  }
  // Undoes the changes to the layer on leaving, including the early return when a row cannot be
  // read. extZoom goes back to 1 in either case; the style's band only if it was switched.
  struct TRestoreGridSampling
  {
    TGIS_LayerPixel *layer;
    TGIS_ParamsPixel *style;
    int32_t band;
    bool switched;
    ~TRestoreGridSampling()
    {
      layer->extZoom = 1;
      if (switched)
        style->SetGridBand(band);
    }
  } restore{this, style, styleBand, bandSwitched};

  TGIS_SingleArray rowValues(std::size_t(baseCellWidth), 0.0f);
  p.c0 = std::clamp(p.c0, 0, baseCellWidth - 1);
  partSrcRect = TRect(p.c0, p.r0, p.c0 + cn, p.r0 + rn);
  FormatPrepare(partSrcRect);
  cn = std::min(cn, baseCellWidth - p.c0);
  const double columnAcc = SamplingAccStart(zx, p.px, p.c0);
  const int32_t handed = SamplingRound(cn * (f != 1 ? 1.0 : extZoom));
  const int32_t lastReaderRow = std::max(SamplingRound(baseCellHeight * extZoom) - 1, 0);
  int32_t sourceRow = std::clamp(p.r0, 0, std::max(lastReadable, 0));
  if (hn < rn && p.r0 > 0 && p.r0 < baseCellHeight - 1)
    ++sourceRow;

  // A no-data value of 0 is treated like the negative ones: with FMaxZ at 90, cells at or below 0
  // are marked.
  const float noData = FNoDataValue;
  // A negative no-data value marks everything below it too (a positive one everything above),
  // unless the data lie wholly on that side: a geoid's -88.9 above values that all lie below it
  // marks itself only.
  const bool marksBeyond = noData > 0 ? !(noData < FMinZ) : !(noData > FMaxZ);
  int32_t gridRow = p.firstRow;
  int32_t filled = 0;
  while (filled < hn && gridRow < rows) {
    if (rowAcc >= 1) {
      WaitForFormat(nullptr);
      const int32_t row = std::min(sourceRow, lastReaderRow);
      // Grid rows filled before a failed read keep their new values although the result is false.
      if (ReadGridLineInternal(rowValues.data(), row, p.c0, cn) <= 0)
        return false;
      while (rowAcc >= 1 && filled < hn && gridRow < rows) {
        TGIS_SingleArray &out = _grid[std::size_t(gridRow)];
        const int32_t end = std::min<int32_t>(p.firstColumn + wn, int32_t(out.size()));
        // A covered cell whose source has no value must not keep what the grid held before.
        for (int32_t c = p.firstColumn; c < end; ++c)
          out[std::size_t(c)] = noData;
        // The values read start at index 0 of rowValues, although they belong to source column
        // p.c0 onwards.
        ResampleGridRow(rowValues, 0, handed, out, p.firstColumn, wn, zx, columnAcc);
        for (int32_t c = p.firstColumn; c < end; ++c) {
          float &cell = out[std::size_t(c)];
          // The layer's own mark is replaced, so callers have a single value to test whatever the
          // source used.
          if (cell == noData || (marksBeyond && (noData > 0 ? cell >= noData : cell <= noData)))
            cell = SampledGridNoValue;
        }
        ++gridRow;
        ++filled;
        rowAcc -= 1;
      }
    }
    rowAcc += zy;
    sourceRow = std::min(sourceRow + 1, std::max(lastReadable, 0));
  }
  return true;
}

// Serves grid values from the imported grid if there is one, otherwise from the line reader's
// pixels. It returns the number of values written, which is less than _count where the request
// passes the right edge.
int32_t TGIS_LayerPixel::ReadGridLineInternal(float *_buffer, int32_t _line, int32_t _left, int32_t _count)
{
  if (!_buffer || _left < 0 || _line < 0)
    return 0;
  const int32_t count = std::min(_count, baseCellWidth - _left);
  if (count <= 0)
    return 0;
  // A line past the bottom reads the last one instead of failing; callers that must refuse it
  // check beforehand.
  const int32_t line = std::min(_line, baseCellHeight - 1);
  if (!impGrid.empty()) {
    if (std::size_t(line) >= impGrid.size())
      return 0;
    const TGIS_SingleArray &row = impGrid[std::size_t(line)];
    // An imported row may be shorter than the raster is wide, so only the cells it has are copied
    // and counted.
    const int32_t copied = std::clamp<int32_t>(int32_t(row.size()) - _left, 0, count);
    std::copy_n(row.begin() + _left, copied, _buffer);
    return copied;
  }
  if (!getLineFunc)
    return 0;
  int32_t band = 0;
  // Bands 2 and 3 select the second and third byte of the triplet. Other bands, and images of four
  // or more bands, use the first byte.
  if (FBandsCount < 4)
    band = FGridBand == 2 ? 1 : FGridBand == 3 ? 2 : 0;
  SetShadowEx(PixelParams()->GridShadow(), line);
  // Never less than the loop below reads: 100 values at extZoom 0.5 still ask for 300 bytes, not
  // 150.
  const int32_t bytes = std::max(SamplingRound(count * extZoom * 3), 3 * count);
  std::vector<uint8_t> pixels(std::size_t(bytes), 0);
  getLineFunc(pixels.data(), line, 3 * _left, bytes);
  for (int32_t k = 0; k < count; ++k) {
    const uint8_t *pixel = pixels.data() + 3 * k;
    const bool black = pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0;
    // Transparency is judged on the corrected channels, while the value stored is the uncorrected
    // byte.
    const bool transparent =
        IsTransparentPixel(corRGB[pixel[0]].Blue, corRGB[pixel[1]].Green, corRGB[pixel[2]].Red);
    // In a grid image black stands for the value 0, so it is kept even if black counts as
    // transparent.
    _buffer[k] = transparent && !(FIsGridImage && black) ? FNoDataValue : float(pixel[band]);
  }
  return count;
}
