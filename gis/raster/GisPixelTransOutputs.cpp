// What the transformation grid fills: a grid of values, a bottom-up 24-bit buffer with or without
// alpha, or a 24-bit bitmap, each through the cutting mask when the layer has a cutting polygon.
// Every temporary buffer the layer is lent during a request goes back on every way out.

#include "gis/raster/GisPixelTransClass.h"

#include "gis/raster/GisLayerPixel.h"
#include "gis/vector/GisShapePolygon.h"
#include "platform/rtl/Math.h"
#include "platform/vcl/Bitmap.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Lends the layer another alpha buffer for the length of a scope.
class TTransAlphaLoan
{
public:
  // The slot is a reference to the layer's own pointer. Its old value is kept before the loan
  // overwrites it, and the destructor puts it back on a return or an exception alike. Copying is
  // deleted because a second destructor would restore the pointer again.
  TTransAlphaLoan(uint8_t *&_slot, uint8_t *_loan) : slot(_slot), kept(_slot) { slot = _loan; }
  ~TTransAlphaLoan() { slot = kept; }
  TTransAlphaLoan(const TTransAlphaLoan &) = delete;
  TTransAlphaLoan &operator=(const TTransAlphaLoan &) = delete;

private:
  uint8_t *&slot;
  uint8_t *kept;
};

// Frees the cutting mask at the end of a request, also when it ends by an exception.
template <class Owner>
class TTransMaskRelease
{
public:
  // Holds a reference to the owner, not the mask, so it can be set up before BuildCutMask runs and
  // still frees whatever mask that call builds.
  explicit TTransMaskRelease(Owner &_owner) : owner(_owner) {}
  ~TTransMaskRelease() { owner.reset(); }
  TTransMaskRelease(const TTransMaskRelease &) = delete;
  TTransMaskRelease &operator=(const TTransMaskRelease &) = delete;

private:
  Owner &owner;
};

// Rounding and clamping come before the narrowing, so a sum slightly out of range cannot wrap:
// 255.6 gives 256 and then 255, not 0.
uint8_t TransChannel(double _value) { return uint8_t(std::clamp(double(Round(_value)), 0.0, 255.0)); }

// The weighted value of one byte of four io pixels.
template <class Sample>
double TransWeighted(const TGIS_TransWeights &_n, Sample _sample)
{
  double sum = 0;
  // A neighbour of weight 0 is never sampled, so its column and row are not used to index the
  // source.
  for (std::size_t i = 0; i < 4; ++i)
    if (_n.Weight[i] != 0)
      sum += _n.Weight[i] * _sample(_n.Column[i], _n.Row[i]);
  return sum;
}

} // namespace

// --- Cutting mask --------------------------------------------------------------------------------

namespace {

// The three channels of an output pixel from the four source pixels of a band of the pitch.
void InterpolateRgb(uint8_t *_out, const TGIS_TransWeights &_n, const uint8_t *_io, int32_t _pitch)
{
  for (int32_t channel = 0; channel < 3; ++channel)
    _out[channel] = TransChannel(TransWeighted(_n, [&](int32_t _col, int32_t _row) {
      // The offset is computed in 64 bits, since row times pitch could overflow 32 bits in a large
      // band.
      return double(_io[std::size_t(int64_t(_row) * _pitch + 3 * int64_t(_col) + channel)]);
    }));
}

} // namespace

void T_TransClass::ForEachOutputPixel(int32_t _width, int32_t _height, bool _topDown,
                                      const std::function<void(int32_t, int32_t, const TGIS_TransWeights &)> &_pixel)
{
  // The walk's columns and rows are shifted by ix and iy to become output positions. Rows count
  // from the bottom here, which is also how the cutting mask is laid out, so insideCut takes them
  // unchanged.
  ForEachCellPixel([&](int32_t _c, int32_t _r, const TGIS_Point &_s) {
    const int32_t column = _c - ix;
    const int32_t row = _r - iy;
    if (column < 0 || column >= _width || row < 0 || row >= _height || !insideCut(column, row))
      return;
    TGIS_TransWeights n;
    // When no weights can be formed the callback is not run, and the output pixel keeps the
    // background its caller prepared.
    if (GisTransBilinear(_s.X, _s.Y, iowidth, ioheight, _topDown, n))
      _pixel(column, row, n);
  });
}

void T_TransClass::BuildCutMask(const TGIS_Extent &_extent, int32_t _width, int32_t _height)
{
  // The old mask goes first. If a polygon is set but an early return follows, cutbmp stays empty
  // and insideCut rejects every pixel, so the output is left blank rather than uncut.
  cutbmp.reset();
  const double ew = _extent.XMax - _extent.XMin;
  const double eh = _extent.YMax - _extent.YMin;
  if (!cutpolygon || !(ew != 0) || !(eh != 0) || _width < 1 || _height < 1)
    return;
  auto mask = std::make_unique<QImage>(_width, _height, QImage::Format_Grayscale8);
  if (mask->isNull())
    return;
  // White means outside; the polygon is then painted black, which is the value insideCut looks
  // for.
  mask->fill(255);
  // Every part in one path: even-odd filling leaves holes open, as the device's default does.
  QPainterPath path;
  path.setFillRule(Qt::OddEvenFill);
  const double limit = 1e9;
  for (int32_t part = 0; part < cutpolygon->GetNumParts(); ++part) {
    QPolygonF ring;
    for (int32_t i = 0; i < cutpolygon->GetPartSize(part); ++i) {
      // A vertex that leaves RangeError set is dropped, and the ring joins its neighbours
      // directly.
      const TGIS_Point p = ProjectPoint(cutpolygon->GetPoint(part, i));
      if (RangeError)
        continue;
      // Maps the projected point to mask pixels. With XMin 100, an extent 200 wide and 400
      // columns, X 150 gives 50 * 400 / 200 = 100. Y is measured from YMin, so mask row 0 is the
      // bottom of the extent.
      const double x = std::clamp(double(Round((p.X - _extent.XMin) * _width / ew)), -limit, limit);
      const double y = std::clamp(double(Round((p.Y - _extent.YMin) * _height / eh)), -limit, limit);
      ring << QPointF(x, y);
    }
    // A ring that encloses nothing would still leave its outline's pixels.
    if (ring.size() >= 3 && !ring.boundingRect().isEmpty())
      path.addPolygon(ring);
  }
  {
    // The block ends the painter before the finished image is handed to cutbmp.
    QPainter painter(mask.get());
    // Smoothed edges would produce greys, and insideCut accepts one exact value, so those pixels
    // would be lost.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // A pen of width 0 is one pixel wide in Qt at any scale, so pixels on the outline count as
    // inside.
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::black);
    painter.drawPath(path);
  }
  cutbmp = std::move(mask);
}

bool T_TransClass::insideCut(int32_t _column, int32_t _row) const
{
  // Without a polygon everything is inside; with a polygon but no mask, or a position off the
  // mask, nothing is.
  if (!cutpolygon)
    return true;
  if (!cutbmp || _row < 0 || _row >= cutbmp->height() || _column < 0 || _column >= cutbmp->width())
    return false;
  return cutbmp->constScanLine(_row)[_column] == black_idx;
}

// --- Grid ------------------------------------------------------------------------------------------

void T_TransClass::TransformGrid(TGIS_GridArray &_grid, const TGIS_Extent &_extent, int32_t _cols, int32_t _rows)
{
  maxrow_out = _rows - 1;
  maxcol_out = _cols - 1;
  Prepare(_extent, _cols, _rows);
  if (iowidth <= 0 || ioheight <= 0)
    return;
  // Every source cell starts at -99999, so cells the layer does not write carry that value into
  // GisTransGridValue.
  TGIS_GridArray source(std::size_t(ioheight), TGIS_SingleArray(std::size_t(iowidth), -99999.0f));
  player->FormatPrepare(in_img_rect);
  player->ReadGridForExtent(ur_up_extent, source);
  TTransMaskRelease release(cutbmp);
  BuildCutMask(_extent, _cols, _rows);
  // The grid may hold fewer rows than asked for, and each row's own length is checked below as
  // well.
  const int32_t rows = std::min<int32_t>(_rows, int32_t(_grid.size()));
  ForEachCellPixel([&](int32_t _c, int32_t _r, const TGIS_Point &_s) {
    const int32_t column = _c - ix;
    const int32_t fromBottom = _r - iy;
    // The grid stores its top row first while the walk counts from the bottom: of 10 rows,
    // fromBottom 0 goes to row 9. The mask still needs fromBottom.
    const int32_t row = _rows - 1 - fromBottom;
    if (row < 0 || row >= rows || column < 0 || column >= _cols ||
        column >= int32_t(_grid[std::size_t(row)].size()) || !insideCut(column, fromBottom))
      return;
    TGIS_TransWeights n;
    if (!GisTransBilinear(_s.X, _s.Y, iowidth, ioheight, true, n))
      return;
    std::array<float, 4> values{};
    for (std::size_t i = 0; i < 4; ++i)
      values[i] = source[std::size_t(n.Row[i])][std::size_t(n.Column[i])];
    float value = 0;
    // A false result leaves the cell with the value the caller put there.
    if (GisTransGridValue(n.Weight, values, value))
      _grid[std::size_t(row)][std::size_t(column)] = value;
  });
}

// --- Buffers ---------------------------------------------------------------------------------------

bool T_TransClass::TransformToBuffer(uint8_t *_buffer, const TGIS_Extent &_extent, bool _prepared, int32_t _height,
                                     int32_t _width)
{
  maxrow_out = _height - 1;
  maxcol_out = _width - 1;
  // Rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and a pitch of 16.
  w4b_out = (3 * std::max(_width, 0) + 3) / 4 * 4;
  if (!_buffer || _width < 1 || _height < 1)
    return true;
  // Pixels that are outside the cut or have no source stay black, and FillEdges later recognises
  // unfilled edges by that black.
  std::memset(_buffer, 0, std::size_t(w4b_out) * std::size_t(_height));
  Prepare(_extent, _width, _height);
  if (iowidth <= 0 || ioheight <= 0)
    return true;
  const int32_t pitchOut = w4b_out;
  // Room for the rows at the input pitch, plus 4 spare bytes for each column of the image
  // rectangle.
  const int64_t ioSize = int64_t(w4b_in) * ioheight + 4 * int64_t(in_img_rect.Right - in_img_rect.Left + 1);
  std::vector<uint8_t> io(std::size_t(ioSize), 0);
  if (!_prepared)
    player->FormatPrepare(in_img_rect);
  // The right and bottom of in_img_rect are inclusive, those of readRect exclusive: columns 0 to
  // 99 become 0 to 100.
  const TRect readRect{in_img_rect.Left, in_img_rect.Top, in_img_rect.Right + 1, in_img_rect.Bottom + 1};
  // A failed read does not stop the request; what arrived is still resampled and the result is
  // returned at the end.
  const bool complete = player->ReadBand(io.data(), ioSize, readRect, ioheight, iowidth);
  TTransMaskRelease release(cutbmp);
  BuildCutMask(_extent, _width, _height);
  // This must happen on the source pixels, since a blend of the transparent colour with its
  // neighbours would no longer match the test.
  if (internalTransparentColor.rgbReserved == 255) {
    // Transparent areas stay black after resampling, so that the black mask takes them out.
    for (int32_t row = 0; row < ioheight; ++row) {
      uint8_t *p = io.data() + int64_t(row) * w4b_in;
      for (int32_t col = 0; col < iowidth; ++col, p += 3)
        if (player->IsTransparentPixel(p[0], p[1], p[2]))
          p[0] = p[1] = p[2] = 0;
    }
  }
  ForEachOutputPixel(_width, _height, false, [&](int32_t column, int32_t row, const TGIS_TransWeights &n) {
    InterpolateRgb(_buffer + int64_t(row) * pitchOut + 3 * int64_t(column), n, io.data(), w4b_in);
  });
  if (player->ExtraFill())
    FillEdges(_buffer, _width, _height);
  return complete;
}

bool T_TransClass::TransformToBufferAlpha(uint8_t *_buffer, const TGIS_Extent &_extent, bool _prepared,
                                          int32_t _height, int32_t _width)
{
  maxrow_out = _height - 1;
  maxcol_out = _width - 1;
  w4b_out = (3 * std::max(_width, 0) + 3) / 4 * 4;
  if (!_buffer || _width < 1 || _height < 1)
    return true;
  // The layer's buffer is the output for alpha and must hold width times height bytes. Its address
  // is taken before the loan below redirects the layer.
  uint8_t *layerAlpha = player->alphaBuffer;
  if (layerAlpha)
    std::memset(layerAlpha, 0, std::size_t(_width) * std::size_t(_height));
  Prepare(_extent, _width, _height);
  if (iowidth <= 0 || ioheight <= 0)
    return true;
  const int64_t ioSize = int64_t(w4b_in) * ioheight + 4 * int64_t(in_img_rect.Right - in_img_rect.Left + 1);
  std::vector<uint8_t> io(std::size_t(ioSize), 0);
  std::vector<uint8_t> ioAlpha(std::size_t(std::max<int64_t>(ioSize / 3, int64_t(iowidth) * ioheight)), 0);
  bool complete = true;
  {
    // While the loan lasts, the layer's alpha pointer leads to a buffer of source size; the end of
    // the block restores it before resampling.
    TTransAlphaLoan loan(player->alphaBuffer, ioAlpha.data());
    if (!_prepared)
      player->FormatPrepare(in_img_rect);
    const TRect readRect{in_img_rect.Left, in_img_rect.Top, in_img_rect.Right + 1, in_img_rect.Bottom + 1};
    complete = player->ReadBand(io.data(), ioSize, readRect, ioheight, iowidth);
  }
  TTransMaskRelease release(cutbmp);
  BuildCutMask(_extent, _width, _height);
  ForEachOutputPixel(_width, _height, false, [&](int32_t column, int32_t row, const TGIS_TransWeights &n) {
    InterpolateRgb(_buffer + int64_t(row) * w4b_out + 3 * int64_t(column), n, io.data(), w4b_in);
    // Alpha rows have no padding, so their stride is the width and not w4b_out.
    if (layerAlpha)
      layerAlpha[std::size_t(row) * std::size_t(_width) + std::size_t(column)] =
        TransChannel(TransWeighted(n, [&](int32_t _col, int32_t _row) {
          return double(ioAlpha[std::size_t(int64_t(_row) * iowidth + _col)]);
        }));
  });
  return complete;
}

// --- Bitmap ----------------------------------------------------------------------------------------

void T_TransClass::TransformToBitmap(TBitmap &_bitmap, const TGIS_Extent &_extent, int32_t _width, int32_t _height)
{
  maxrow_out = _height - 1;
  maxcol_out = _width - 1;
  w4b_out = (3 * std::max(_width, 0) + 3) / 4 * 4;
  // A reserved byte of 255 marks a transparent colour already chosen. Otherwise black is set both
  // here and on the layer, so the two agree before drawing.
  if (internalTransparentColor.rgbReserved != 255) {
    internalTransparentColor = RGBQUAD{0, 0, 0, 255};
    player->internalTransparentColor = internalTransparentColor;
  }
  if (_width < 1 || _height < 1)
    return;
  if (_bitmap.PixelFormat() != pf24bit)
    _bitmap.SetPixelFormat(pf24bit);
  // A bitmap smaller than the request clips the picture; the scale and the mask still follow the
  // requested size.
  const int32_t width = std::min(_width, _bitmap.Width());
  const int32_t height = std::min(_height, _bitmap.Height());
  Prepare(_extent, _width, _height);
  if (iowidth <= 0 || ioheight <= 0)
    return;
  uint8_t *layerAlpha = player->alphaBuffer;
  std::vector<uint8_t> ioAlpha(layerAlpha ? std::size_t(iowidth) * std::size_t(ioheight) : 0, 0);
  TBitmap io(iowidth, ioheight, pf24bit);
  io.ImageForWriting().fill(Qt::black);
  {
    // A layer without an alpha buffer is lent a null pointer, so it stays without one while
    // drawing.
    TTransAlphaLoan loan(player->alphaBuffer, layerAlpha ? ioAlpha.data() : nullptr);
    player->FormatPrepare(in_img_rect);
    player->DrawExtentToBitmap(ur_up_extent, io);
  }
  TTransMaskRelease release(cutbmp);
  BuildCutMask(_extent, _width, _height);
  const QImage &ioImage = io.Image();
  // The height goes in unclipped because rows count from the bottom. With 100 rows asked and 80 in
  // the bitmap, rows 0 to 19 become scanlines 99 to 80 and are skipped below.
  ForEachOutputPixel(width, _height, true, [&](int32_t column, int32_t row, const TGIS_TransWeights &n) {
    const int32_t scanline = _height - 1 - row;
    if (scanline >= height)
      return;
    uint8_t *out = _bitmap.ScanLine(scanline);
    if (!out)
      return;
    out += 3 * int64_t(column);
    for (int32_t channel = 0; channel < 3; ++channel)
      out[channel] = TransChannel(TransWeighted(
        n, [&](int32_t _col, int32_t _row) { return double(ioImage.constScanLine(_row)[3 * _col + channel]); }));
    // Alpha is copied from the first neighbour without blending, and its rows run top first like
    // the scanlines.
    if (layerAlpha)
      layerAlpha[std::size_t(scanline) * std::size_t(_width) + std::size_t(column)] =
        ioAlpha[std::size_t(n.Row[0]) * std::size_t(iowidth) + std::size_t(n.Column[0])];
  });
}

// --- Edge fill ---------------------------------------------------------------------------------------

void T_TransClass::FillEdges(uint8_t *_buffer, int32_t _width, int32_t _height)
{
  // Each edge is copied from the line next to it, so two rows and two columns are the least that
  // works.
  if (!_buffer || _width < 2 || _height < 2)
    return;
  const int64_t pitch = (3 * int64_t(_width) + 3) / 4 * 4;
  const auto pixel = [&](int32_t _row, int32_t _column) { return _buffer + _row * pitch + 3 * int64_t(_column); };
  const auto black = [](const uint8_t *_p) { return _p[0] == 0 && _p[1] == 0 && _p[2] == 0; };
  // One row a quarter of the way up decides for a whole side column: with 101 rows it is row 25.
  const int32_t probe = (_height - 1) / 4;
  const int32_t last = _width - 1;
  if (black(pixel(probe, 0)) && !black(pixel(probe, 1)))
    for (int32_t row = 0; row < _height; ++row)
      std::memcpy(pixel(row, 0), pixel(row, 1), 3);
  if (black(pixel(probe, last)) && !black(pixel(probe, last - 1)))
    for (int32_t row = 0; row < _height; ++row)
      std::memcpy(pixel(row, last), pixel(row, last - 1), 3);
  // The side columns are done first, so the copied rows already carry their filled end pixels. The
  // copy covers the pixels but not the padding.
  if (black(pixel(_height - 1, 0)) && !black(pixel(_height - 2, 0)))
    std::memcpy(pixel(_height - 1, 0), pixel(_height - 2, 0), std::size_t(3 * _width));
  if (black(pixel(0, 0)) && !black(pixel(1, 1)))
    std::memcpy(pixel(0, 0), pixel(1, 0), std::size_t(3 * _width));
}
