// Drawing a raster on the map: the visible part of the source read in one band at the output's
// resolution (or, when it must be reprojected, rotated, rectified or cut, resampled through the
// transformation grid at the screen's resolution) and put on the canvas by StretchDIBits, through
// a transparency mask (SRCAND then SRCPAINT) when colours or zones are transparent or the band was
// transformed, or blended into the cache bitmap by its alpha.

#include "gis/raster/GisLayerPixel.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/raster/GisDrawBandBuffer.h"
#include "gis/render/GisBitmapEditable.h"
#include "gis/render/GisGdi.h"
#include "gis/render/GisGdiState.h"
#include "gis/render/GisParamsPixel.h"
#include "gis/render/GisParamsSection.h"
#include "gis/raster/GisPixelTransClass.h"
#include "gis/viewer/GisViewer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// The largest band buffer a drawing takes.
constexpr int64_t DrawBandBufferLimit = int64_t(1) << 30;
// The tile path halves its band buffers until they fit this.
constexpr int64_t DrawTileBandBytes = 1024000;

// Rounds in the current floating-point mode, which by default sends halves to the even neighbour:
// 2.5 gives 2 and 3.5 gives 4. The value must fit 32 bits, since nothing is checked here.
int32_t DrawRound(double _value) { return int32_t(std::nearbyint(_value)); }

// Rows of a 24-bit DIB are padded to a multiple of four bytes: 5 pixels take 15 bytes and give 16.
// Every buffer size and row step for draw bands must come from here, or the rows shear.
int64_t DrawRowBytes(int64_t _pixels) { return (3 * _pixels + 3) / 4 * 4; }

bool DrawExtentIsUsable(const TGIS_Extent &_e)
{
  // A NaN or infinite bound fails here, before it can reach a conversion to integer. An extent
  // without width or height passes, so callers still have to deal with zero sizes.
  return std::isfinite(_e.XMin) && std::isfinite(_e.YMin) && std::isfinite(_e.XMax) && std::isfinite(_e.YMax) &&
         _e.XMin <= _e.XMax && _e.YMin <= _e.YMax;
}

// A buffer of _bytes bytes, or none when it cannot be taken (too large, or out of memory).
bool DrawTakeBuffer(TGIS_DrawBandBuffer &_buffer, int64_t _bytes) { return _buffer.Take(_bytes, DrawBandBufferLimit); }

// Resets the layer's alpha pointer on every way out of a drawing.
class TAlphaBufferGuard
{
public:
  // Holds a reference to the layer's own pointer, not a copy, so the reset reaches the layer. The
  // memory pointed at belongs to somebody else and is not released here.
  explicit TAlphaBufferGuard(uint8_t *&_pointer) : pointer(_pointer) {}
  ~TAlphaBufferGuard() { pointer = nullptr; }
  TAlphaBufferGuard(const TAlphaBufferGuard &) = delete;
  TAlphaBufferGuard &operator=(const TAlphaBufferGuard &) = delete;

private:
  uint8_t *&pointer;
};

// Walks the 24-bit pixels of an image of the draw buffer's layout beside those of a second buffer
// of the same layout: step(source, target, row, column) for each.
template <class PixelStep>
void EachDrawBufferPixel(const uint8_t *_image, uint8_t *_target, int32_t _width, int32_t _height, int64_t _pitch,
                         PixelStep _step)
{
  for (int32_t row = 0; row < _height; ++row) {
    // Each row starts from the pitch and not from where the last one ended, which steps over the
    // padding.
    const uint8_t *src = _image + row * _pitch;
    uint8_t *dst = _target + row * _pitch;
    for (int32_t col = 0; col < _width; ++col, src += 3, dst += 3)
      _step(src, dst, row, col);
  }
}

} // namespace

// --- Bands ---------------------------------------------------------------------------------------

void TGIS_LayerPixel::PrepareBands() { rowsNr = 1; }

// Source rows grow downwards and DrawExtent stores the top row in YMin, so band 0 is the topmost
// strip. With four bands over rows 0 to 100, band 1 covers 25 to 50. The fractions are kept for
// the sub-cell shift computed in the band loops.
TGIS_Extent TGIS_LayerPixel::BandSrcExtent(int32_t _band) const
{
  const int32_t n = std::max(rowsNr, 1);
  const double hs = (workSrcExtent.YMax - workSrcExtent.YMin) / n;
  TGIS_Extent e = workSrcExtent;
  e.YMin = workSrcExtent.YMin + _band * hs;
  e.YMax = e.YMin + hs;
  return e;
}

// Also leaves the rectangle in partSrcRect, so asking for a band changes the layer's state. The
// edges are rounded, and the band loops lower Top again when they enlarge, so that a partly
// visible first row is still read.
TRect TGIS_LayerPixel::SetPartSourceRect(int32_t _band)
{
  const TGIS_Extent e = BandSrcExtent(_band);
  partSrcRect = TRect{workSrcRect.Left, DrawRound(e.YMin), workSrcRect.Right, DrawRound(e.YMax)};
  return partSrcRect;
}

// Counts from YMax downwards, the reverse of BandSrcExtent; BandDestRect turns the result back
// into screen rows.
TGIS_Extent TGIS_LayerPixel::BandDestExtent(int32_t _band) const
{
  const int32_t n = std::max(rowsNr, 1);
  const double hd = (workDestExtent.YMax - workDestExtent.YMin) / n;
  TGIS_Extent e = workDestExtent;
  e.YMax = workDestExtent.YMax - _band * hd;
  e.YMin = e.YMax - hd;
  return e;
}

// Mirrors the band about the destination, so that band 0 lands at the top. For a destination from
// 10 to 110 in two bands, band 0 has the extent 60 to 110 and gets Top 10 and Bottom 110 + 10 - 60
// = 60, and band 1 gets 60 to 110. Both edges truncate the same value, so neighbouring bands meet
// without gap or overlap.
TRect TGIS_LayerPixel::BandDestRect(int32_t _band) const
{
  const TGIS_Extent e = BandDestExtent(_band);
  TRect r;
  r.Left = workDestRect.Left;
  r.Top = workDestRect.Top + int32_t(std::trunc(workDestExtent.YMax)) - int32_t(std::trunc(e.YMax));
  r.Right = DrawRound(workDestExtent.XMax + 0.4999);
  r.Bottom = DrawRound(workDestExtent.YMax + 0.4999) + workDestRect.Top - int32_t(std::trunc(e.YMin));
  return r;
}

void TGIS_LayerPixel::SetShadowSize(const TGIS_Extent &_extent, int32_t _columns)
{
  // Map units per source column: an extent 10 wide over 5 columns gives 2. A column count of zero
  // is taken as one to avoid dividing by it.
  const double perColumn = (_extent.XMax - _extent.XMin) / std::max(_columns, 1);
  const TGIS_Extent pe = ProjectedExtent();
  const double projectedWidth = pe.XMax - pe.XMin;
  // The second formula divides by the projected width of one raster cell, so a raster without
  // width or columns has to take the plain value, as does one 360 units wide or more.
  if (projectedWidth >= 360 || projectedWidth <= 0 || FBitWidth == 0)
    sizeShadow = perColumn;
  else
    sizeShadow = perColumn / (projectedWidth / FBitWidth) * (scaleX * 40000000.0 / 360.0);
}

// --- Transparency masks ----------------------------------------------------------------------------

void TGIS_LayerPixel::BuildTransparencyMask(const uint8_t *_image, uint8_t *_mask) const
{
  // White marks a transparent pixel and black an opaque one. Put down with SRCAND, white leaves
  // the canvas as it is and black clears it for the colours that follow. The size comes from
  // infoHeader, which must already describe the band.
  const int32_t width = infoHeader.biWidth;
  const TGIS_ParamsPixel *style = PixelParams();
  const bool zones = style && style->TransparentZones().Count() > 0;
  EachDrawBufferPixel(_image, _mask, width, std::abs(infoHeader.biHeight), DrawRowBytes(width),
                      [&](const uint8_t *src, uint8_t *dst, int32_t row, int32_t col) {
                        const bool table = IsTransparentPixel(src[0], src[1], src[2]);
                        bool transparent = table;
                        // Once there is an alpha buffer it decides in place of the colour table. A
                        // table hit then counts only when the style has transparent zones, by
                        // forcing alpha to 0. Alpha 9 is transparent and 10 is opaque, the same
                        // limit as in ApplyTransparencyMask.
                        if (isPartialTransparent && alphaBuffer) {
                          const int32_t alpha = (table && zones) ? 0 : alphaBuffer[std::size_t(row) * width + col];
                          transparent = alpha < 10;
                        }
                        const uint8_t value = transparent ? 255 : 0;
                        dst[0] = value;
                        dst[1] = value;
                        dst[2] = value;
                      });
}

void TGIS_LayerPixel::ApplyTransparencyMask(const uint8_t *_image, uint8_t *_output) const
{
  // The counterpart of BuildTransparencyMask: opaque pixels keep their colour and the others turn
  // black, which SRCPAINT adds to the canvas without changing it. The two must agree on which
  // pixels are transparent, or colours would be combined with canvas that was not cleared.
  const int32_t width = infoHeader.biWidth;
  const TGIS_ParamsPixel *style = PixelParams();
  const bool zones = style && style->TransparentZones().Count() > 0;
  EachDrawBufferPixel(_image, _output, width, std::abs(infoHeader.biHeight), DrawRowBytes(width),
                      [&](const uint8_t *src, uint8_t *dst, int32_t row, int32_t col) {
                        const bool table = IsTransparentPixel(src[0], src[1], src[2]);
                        bool keep = !table;
                        if (isPartialTransparent && alphaBuffer) {
                          // When the band is going to be blended, a colour in a transparent zone
                          // is not blacked out here: BlendPartialTransparency tests the colour
                          // itself and needs to find it unchanged.
                          const int32_t alpha = (table && zones && !isEffectivePartialTransparent)
                                                    ? 0
                                                    : alphaBuffer[std::size_t(row) * width + col];
                          keep = alpha > 9;
                        }
                        dst[0] = keep ? src[0] : 0;
                        dst[1] = keep ? src[1] : 0;
                        dst[2] = keep ? src[2] : 0;
                      });
}

// --- Blending into the cache ---------------------------------------------------------------------

void TGIS_LayerPixel::BlendPartialTransparency(const uint8_t *_image, const TRect &_dest, int32_t _c, int32_t _r,
                                               int32_t _w, int32_t _h, double _k, double _m)
{
  // Walks the destination pixels and looks up a source pixel for each, so enlarging happens here
  // and not in StretchDIBits. _c by _r is the size of the image, _w by _h the size it is drawn at,
  // and _k and _m are the destination pixels of the first source cell that lie outside the cut.
  TGIS_GDI *canvas = Viewer() ? Viewer()->Canvas() : nullptr;
  if (!canvas || _c <= 0 || _r <= 0 || _w <= 0 || _h <= 0)
    return;
  TObject *edited = canvas->StartBitmapEdition();
  // The canvas bitmap goes back also when blending stops half-way.
  struct TSaveOnExit
  {
    TGIS_GDI *canvas;
    TObject *bitmap;
    ~TSaveOnExit() { canvas->SaveBitmap(bitmap, false); }
  } saveOnExit{canvas, edited};
  // Declared after saveOnExit and so destroyed before it: the editing wrapper is gone by the time
  // the bitmap is handed back to the canvas.
  TGIS_BitmapEditable bitmap(edited);
  const int32_t bpp = bitmap.BytesPerPixel();
  if (bitmap.Width() <= 0 || bitmap.Height() <= 0 || bpp < 3)
    return;
  const TGIS_ParamsPixel *style = PixelParams();
  const bool zones = style && style->TransparentZones().Count() > 0;
  // Source cells per destination pixel when enlarging, as 100 columns drawn 400 wide give 0.25.
  // Otherwise the band already has the destination's resolution and is taken one to one.
  const double dx = _c < _w ? double(_c) / _w : 1;
  const double dy = _r < _h ? double(_r) / _h : 1;
  const int32_t x0 = std::max(_dest.Left, 0);
  const int32_t y0 = std::max(_dest.Top, 0);
  // Destination columns and rows hanging over the left and top edges are skipped but still counted
  // in the lookup. With Left at -5, writing starts in column 0 and reads what belongs to column 5.
  const int32_t a = _dest.Left < 0 ? -_dest.Left : 0;
  const int32_t b = _dest.Top < 0 ? -_dest.Top : 0;
  const int64_t pitch = DrawRowBytes(_c);
  const bool opaqueCanvas = !bitmap.Transparent();
  for (int32_t i = 0; i + b < _h && y0 + i < bitmap.Height(); ++i) {
    uint8_t *line = bitmap.GetScanline(y0 + i);
    if (!line)
      continue;
    const int32_t srcRow = std::clamp(int32_t(std::floor(dy * (_h - i - b - 1 - _m))), 0, _r - 1);
    const uint8_t *srcLine = _image + srcRow * pitch;
    for (int32_t j = 0; j + a < _w && x0 + j < bitmap.Width(); ++j) {
      // The source column can only grow along the line, so the first one past the image ends the
      // line.
      const int32_t srcCol = int32_t(std::floor(dx * (j + _k + a)));
      if (srcCol >= _c)
        break;
      if (srcCol < 0)
        continue;
      const uint8_t *s = srcLine + 3 * srcCol;
      const bool table = zones && IsTransparentPixel(s[0], s[1], s[2]);
      // The alpha buffer holds one byte per pixel with no row padding, hence the step of _c and
      // not the image pitch. Without an alpha buffer the pixel is opaque.
      const int32_t v = table ? 0 : (alphaBuffer ? alphaBuffer[std::size_t(srcRow) * _c + srcCol] : 255);
      if (v == 0)
        continue;
      uint8_t *d = line + std::size_t(x0 + j) * bpp;
      for (int ch = 0; ch < 3; ++ch) {
        // A transparent canvas counts as black beneath. With alpha 128, source 200 and 100
        // beneath, an opaque canvas gets (100 * 127 + 128 * 200) / 255 = 150, a transparent one
        // 100.
        const int32_t under = opaqueCanvas ? d[ch] : 0;
        d[ch] = v == 255 ? s[ch] : uint8_t((under * (255 - v) + v * s[ch]) / 255);
      }
      if (bpp == 4)
        d[3] = 255;
    }
  }
}

// --- Drawing -------------------------------------------------------------------------------------

bool TGIS_LayerPixel::openDrawGate(bool &_transformed, bool &_wasTransparent)
{
  // Shared start of DrawExtent and DrawReprojected. Nothing may be drawn when it fails, and the
  // settings are prepared only once the cheaper tests have passed. Writing the zoom test as a
  // negated comparison also turns away NaN.
  TGIS_Viewer *viewer = Viewer();
  if (!viewer || !(viewer->Zoom() > 0) || !viewer->Canvas())
    return false;
  PrepareParamsCache(QString());
  if (ParamsCache().empty())
    return false;
  SelectCachedParams(int32_t(ParamsCache().size()) - 1);
  if (!Params() || !Params()->Visible())
    return false;
  _transformed = NeedsTransformedDraw();
  // Taken before PrepareDrawSettings works out makeTransparent anew, so that DrawReprojected can
  // tell when transparency came on with this drawing.
  _wasTransparent = makeTransparent;
  if (viewer->InIncrementalPaint() && !IncrementalPaint())
    return false;
  PrepareDrawSettings();
  TGIS_GDI *canvas = viewer->Canvas();
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(clOlive);
  return true;
}

// Puts one filled band on the canvas, directly, in two masked passes or by blending. infoHeader
// must already hold _c and _r, as the mask methods take their size from it. The shift by _k and _m
// is already part of _x and _y for StretchDIBits, while blending gets the unshifted _dest and
// applies the shift itself.
void TGIS_LayerPixel::putBandOnCanvas(TGIS_DrawBandBuffer &_buffer, TGIS_DrawBandBuffer &_mask, int64_t _size,
                                      const TRect &_dest, int32_t _x, int32_t _y, int64_t _c, int64_t _r, int64_t _w,
                                      int64_t _h, double _k, double _m, bool _transformed)
{
  TGIS_GDI *canvas = Viewer()->Canvas();
  BITMAPINFO &info = reinterpret_cast<BITMAPINFO &>(bitmapInfo);
  // The band's pixels: _r rows of _c, each row padded to four bytes.
  const int64_t bandBytes = DrawRowBytes(_c) * _r;
  const uint8_t *image = _buffer.Bytes(bandBytes);
  uint32_t rop = SRCCOPY;
  // A transformed band is black where no source reached: the mask takes that out.
  if (makeTransparent || _transformed) {
    // The mask buffer belongs to the caller and is taken for the first band that needs it; later
    // bands find the sizes equal and use it again.
    if (_mask.Size() != _buffer.Size() && !DrawTakeBuffer(_mask, _size))
      return;
    uint8_t *mask = _mask.Bytes(bandBytes);
    // Blending leaves the canvas alone where alpha is 0, so it needs no pass that clears the
    // canvas first.
    if (!isEffectivePartialTransparent) {
      BuildTransparencyMask(image, mask);
      canvas->StretchDIBits(_x, _y, int(_w), int(_h), 0, 0, int(_c), int(_r), mask, info, DIB_RGB_COLORS, SRCAND);
    }
    // Reuses the mask's memory for the masked colours, so the SRCAND pass has to be finished
    // before this.
    ApplyTransparencyMask(image, mask);
    image = mask;
    rop = SRCPAINT;
  }
  if (isEffectivePartialTransparent)
    BlendPartialTransparency(image, _dest, int32_t(_c), int32_t(_r), int32_t(_w), int32_t(_h), _k, _m);
  else
    canvas->StretchDIBits(_x, _y, int(_w), int(_h), 0, 0, int(_c), int(_r), image, info, DIB_RGB_COLORS, rop);
}

// Draws the part of _extent that the raster covers and returns true once at least one band has
// been handled. The cut is expressed in source cells and in screen pixels, and every band is then
// filled and put on the canvas in turn. drawTransformedTile also ends here, with the layer
// described as a single tile.
bool TGIS_LayerPixel::DrawExtent(const TGIS_Extent &_extent)
{
  bool transformed = false;
  bool wasTransparent = false;
  if (!openDrawGate(transformed, wasTransparent))
    return false;
  TGIS_Viewer *viewer = Viewer();
  const TGIS_Extent pe = ProjectedExtent();
  if (!DrawExtentIsUsable(_extent) || !DrawExtentIsUsable(pe) || !GisExtentsOverlap(_extent, pe) || scaleX == 0 ||
      scaleY == 0 || FBitWidth <= 0 || FBitHeight <= 0)
    return false;
  Alive();
  const TGIS_Extent cut{std::max(_extent.XMin, pe.XMin), std::max(_extent.YMin, pe.YMin),
                        std::min(_extent.XMax, pe.XMax), std::min(_extent.YMax, pe.YMax)};
  const TRect screen = viewer->MapToScreenRect(cut);

  // Distances from the raster's top left corner in cells. Rows count downwards because scaleY is
  // negative: with the top at 100 and scaleY -2, a cut from 80 down to 60 gives rows 10 to 20.
  double left = (cut.XMin - pe.XMin) / scaleX;
  double right = (cut.XMax - pe.XMin) / scaleX;
  double top = (cut.YMax - pe.YMax) / scaleY;
  double bottom = (cut.YMin - pe.YMax) / scaleY;

  if (transformed) {
    // The transformation grid chooses its own overview level per request.
    extZoom = extZoomX = extZoomY = 1;
  } else {
    // The zoom is judged by the size of the whole raster on screen and not by that of the cut, so
    // parts drawn separately at one map scale use the same reduced resolution.
    const TGIS_Point topLeft = viewer->MapToScreenEx(TGIS_Point{pe.XMin, pe.YMax});
    const TGIS_Point bottomRight = viewer->MapToScreenEx(TGIS_Point{pe.XMax, pe.YMin});
    const double qx = bottomRight.X - topLeft.X;
    const double qy = std::abs(bottomRight.Y - topLeft.Y);
    if (qx == 0 || qy == 0 || !std::isfinite(qx) || !std::isfinite(qy))
      return false;
    extZoom = SetupExtZoom(qx, FBitWidth, qy, FBitHeight);
  }

  left *= extZoomX;
  right *= extZoomX;
  top *= extZoomY;
  bottom *= extZoomY;
  // Left and top round down so that a partly visible first cell is read; columns 10.7 to 20.4
  // become 10 to 20. The unrounded values go to workSrcExtent, where YMin holds the top row.
  workSrcRect = TRect{int32_t(std::floor(left)), int32_t(std::floor(top)), DrawRound(right), DrawRound(bottom)};
  workDestRect = screen;
  workSrcExtent = TGIS_Extent{left, top, right, bottom};
  workDestExtent = TGIS_Extent{double(screen.Left), double(screen.Top), double(screen.Right), double(screen.Bottom)};
  // Has to settle rowsNr, and the work rectangles and extents have to be set, before any of the
  // band methods is called.
  PrepareBands();

  TRect s = SetPartSourceRect(0);
  TRect d = BandDestRect(0);
  TGIS_Extent e = BandSrcExtent(0);
  int64_t sw = int64_t(s.Right) - s.Left;
  if (sw == 0)
    sw = 1;
  const int64_t dh = int64_t(d.Bottom) - d.Top;
  const int64_t dw = int64_t(d.Right) - d.Left;
  if (d.Top >= d.Bottom || d.Left >= d.Right)
    return false;
  const int64_t sb = DrawRowBytes(sw);
  const int64_t db = DrawRowBytes(dw);
  // When enlarging without antialiasing the band stays at source size and StretchDIBits does the
  // rest, so the buffer follows the source. 100 by 50 cells drawn at 400 by 200 take 54 * 104 * 3
  // = 16848 bytes, enough for the extra column and row (304 * 51 = 15504). Otherwise it follows
  // the destination.
  int64_t size = (db > sb && !FAntialias) ? (int64_t(s.Bottom) - s.Top + 4) * (int64_t(s.Right) - s.Left + 4) * 3
                                         : (dh + 2) * (db + 3) * 3 + 2 * sb;
  // A transformed band is filled at the destination's own size (see the band loop).
  if (transformed)
    size = std::max(size, db * (dh + 2));
  TGIS_DrawBandBuffer buffer;
  if (!DrawTakeBuffer(buffer, size))
    return false;
  TGIS_DrawBandBuffer alpha;
  // Declared after alpha, so the layer's pointer is cleared before the memory it points at is
  // released.
  TAlphaBufferGuard alphaGuard(alphaBuffer);
  if (isPartialTransparent) {
    if (!DrawTakeBuffer(alpha, size / 3))
      return false;
    alphaBuffer = alpha.Bytes(0);
  }
  SetShadowSize(_extent, int32_t(sw));

  double f = double(dw) / std::max(1, DrawRound(e.XMax - e.XMin));
  double iy = double(dh) / std::max(1, DrawRound(e.YMax - e.YMin));
  // The larger of the two scales wins and the other is derived from it, which keeps the shape of
  // the cells. With scales 4 and 3 and square cells both become 4. The minus sign offsets the
  // negative scaleY.
  if (f >= iy)
    iy = -f * scaleY / scaleX;
  else
    f = -iy * scaleX / scaleY;
  // The hidden part of the first source column in destination pixels. A cut starting at column
  // 10.25 and drawn at scale 4 gives 1, and the band is placed one pixel further left.
  double k = f > 1 ? (e.XMin - std::trunc(e.XMin)) * f : 0;
  double m = 0;

  std::unique_ptr<T_TransClass> trans;
  if (transformed)
    trans = std::make_unique<T_TransClass>(this);
  bool result = false;
  TGIS_DrawBandBuffer maskBuffer;
  for (int32_t band = 0; band < rowsNr; ++band) {
    d = BandDestRect(band);
    s = SetPartSourceRect(band);
    e = BandSrcExtent(band);
    bool prepared = false;
    int64_t r = 0, h = 0, c = 0, w = 0;
    if (iy > 1) {
      m = (e.YMin - std::floor(e.YMin)) * iy;
      // SetPartSourceRect rounds, so a band starting at row 10.7 would begin with row 11. Row 10
      // is needed, and m accounts for its hidden 0.7.
      s.Top = int32_t(std::floor(std::min(std::abs(e.YMax), std::abs(e.YMin))));
      if (s.Right < s.Left)
        s.Right = s.Left;
      r = int64_t(s.Bottom) - s.Top;
      h = DrawRound(r * iy);
    } else {
      // When shrinking, the reader is asked for exactly the destination's rows and no stretch is
      // left to do.
      r = h = int64_t(d.Bottom) - d.Top;
    }
    if (f >= 1) {
      c = int64_t(s.Right) - s.Left;
      // The added 0.49 makes the width lean upwards: 5.2 becomes 6 and not 5.
      w = DrawRound(f * c + (iy > 1 ? 0.49 : 0));
    } else {
      w = c = DrawRound(f * (int64_t(s.Right) - s.Left));
    }
    if (transformed) {
      // The grid resamples bilinearly straight into the destination rectangle: enlarging its
      // output by a stretch afterwards would only repeat pixels, and the band covers exactly the
      // cut extent, so no sub-cell offset applies.
      c = w = int64_t(d.Right) - d.Left;
      r = h = int64_t(d.Bottom) - d.Top;
      k = m = 0;
    } else if (k > 0 && s.Right < FBitWidth) {
      // Moving the band left by k would uncover its right edge, so one more source column is read,
      // provided s.Right is still below FBitWidth. The rows below do the same for m.
      ++c;
      w += DrawRound(f);
    }
    if (m > 0 && s.Bottom < FBitHeight) {
      ++r;
      h += DrawRound(iy);
    }
    if (r <= 0 || c <= 0)
      continue;
    // Never a band larger than the buffer taken for it.
    if (DrawRowBytes(c) * r > size || (isPartialTransparent && c * r > size / 3))
      continue;
    // Whatever fills the band writes within its rows. The band reader writes every pixel of them
    // (the band fits its buffer; see ReadBand), so its band is not cleared first: only pixels are
    // ever read from a band, never the padding at the end of its rows. The transformation grid's
    // band and one nothing is read into are.
    const bool readWhole = !transformed && getLineFunc && s.Right > s.Left && s.Bottom > s.Top;
    uint8_t *bandBytes =
      readWhole ? buffer.BytesToOverwrite(DrawRowBytes(c) * r) : buffer.Bytes(DrawRowBytes(c) * r);
    // The returned pointer is not needed, as alphaBuffer already points at this memory; the call
    // is made to clear the alpha left by the previous band.
    if (isPartialTransparent)
      alpha.Bytes(c * r);
    // Must be set before FormatPrepare and before the masks are built. The positive height makes
    // the band a bottom-up DIB, which is the row order BlendPartialTransparency expects.
    infoHeader.biWidth = int32_t(c);
    infoHeader.biHeight = int32_t(r);
    infoHeader.biSizeImage = 0;
    if (!transformed)
      FormatPrepare(s);
    for (;;) {
      bool abort = false, ready = false, pending = false;
      // Leaves the loop of this band without drawing it again; what earlier passes drew stays on
      // the canvas.
      if (ViewerHourglassShake()) {
        GetRefreshState(abort, ready, pending);
        break;
      }
      GetRefreshState(abort, ready, pending);
      bool complete = ready;
      if (s.Right > s.Left && s.Bottom > s.Top) {
        if (transformed) {
          // Pure black is where no source reached: it becomes transparent.
          redTransp[0] = greenTransp[0] = blueTransp[0] = 1;
          const double bandHeight = (cut.YMax - cut.YMin) / rowsNr;
          // Map Y grows upwards, so bands are cut from YMax down: for 0 to 100 in four bands, band
          // 1 covers 50 to 75.
          const double bandTop = cut.YMax - (cut.YMax - cut.YMin) * band / rowsNr;
          const TGIS_Extent bandExtent{cut.XMin, bandTop - bandHeight, cut.XMax, bandTop};
          complete = isPartialTransparent
                       ? trans->TransformToBufferAlpha(bandBytes, bandExtent, prepared, int32_t(r), int32_t(c))
                       : trans->TransformToBuffer(bandBytes, bandExtent, prepared, int32_t(r), int32_t(c));
          // A further pass over the same band tells the grid that its preparation is done; the
          // next band starts again with false.
          prepared = true;
        } else {
          complete = ReadBand(bandBytes, size, s, int32_t(r), int32_t(c));
        }
      }
      const int32_t destWidth = d.Right - d.Left;
      const int32_t destHeight = d.Bottom - d.Top;
      if (destWidth < f && !transformed) {
        w = int64_t(destWidth) * c;
        k = std::max(0.0, k - f + destWidth);
      }
      if (destHeight < iy && !transformed) {
        h = int64_t(destHeight) * r;
        m = std::max(0.0, m - iy + destHeight);
      }
      putBandOnCanvas(buffer, maskBuffer, size, d, d.Left - DrawRound(k), d.Top - DrawRound(m), c, r, w, h, k, m,
                      transformed);
      result = true;
      if (complete)
        break;
      // A source that is still loading is read again while it reports more to come.
      GetRefreshState(abort, ready, pending);
      // An incomplete band has already been shown at this point. It is read and drawn again as
      // long as more is pending and nobody has asked to stop.
      if (!pending || abort)
        break;
      if (!useCallBack && !transformed)
        FormatPrepare(s);
    }
  }
  noBigImgMinMax = false;
  if (isFromNet)
    Dormant();
  return result;
}

// Draws one tile of FCellWidth by FCellHeight cells that covers _extent. A tile that needs the
// transformation grid goes to drawTransformedTile, which returns through DrawExtent. Otherwise the
// tile is cut to the visible part of the layer and drawn here in bands, and _frame adds an
// outline.
bool TGIS_LayerPixel::DrawReprojected(const TGIS_Extent &_extent, bool _frame)
{
  bool transformed = false;
  bool wasTransparent = false;
  if (!openDrawGate(transformed, wasTransparent))
    return false;
  if (transformed)
    return drawTransformedTile(_extent);
  TGIS_Viewer *viewer = Viewer();
  const TGIS_Extent l = Extent();
  if (!DrawExtentIsUsable(_extent) || !DrawExtentIsUsable(l) || !GisExtentsOverlap(_extent, l) ||
      ViewerHourglassShake())
    return false;
  Alive();
  const int32_t cw = FCellWidth;
  const int32_t ch = FCellHeight;
  const TGIS_Extent v = ViewerScreenExtent();
  if (cw <= 0 || ch <= 0 || !DrawExtentIsUsable(v) || !GisExtentsOverlap(v, l))
    return false;
  const TGIS_Extent o{std::max(v.XMin, l.XMin), std::max(v.YMin, l.YMin), std::min(v.XMax, l.XMax),
                      std::min(v.YMax, l.YMax)};

  // The tile cut to the visible part of the layer, in map units and in source cells.
  TGIS_Extent t = _extent;
  // Kept from the uncut tile, since each of the cuts below is a share of the full width or height
  // although t shrinks meanwhile.
  const double tw = t.XMax - t.XMin;
  const double th = t.YMax - t.YMin;
  if (!(tw > 0) || !(th > 0))
    return false;
  TGIS_Extent win{0, 0, double(cw), double(ch)};
  int32_t firstColumn = 0, firstRow = 0, lastColumn = cw - 1, lastRow = ch - 1;
  if (t.XMin < o.XMin) {
    // With a tile 100 units wide, 256 columns and 25 units hidden on the left, the cut is 64
    // columns. win keeps the exact fraction, the integer bounds the whole cells.
    const double cut = (o.XMin - t.XMin) / tw * cw;
    firstColumn += int32_t(std::floor(cut));
    win.XMin += cut;
    t.XMin = o.XMin;
  }
  if (t.YMin < o.YMin) {
    const double cut = (o.YMin - t.YMin) / th * ch;
    // The lowest map Y is the last row of the tile, so a cut at YMin comes off the end of the
    // rows.
    win.YMax -= cut;
    lastRow -= int32_t(std::floor(cut));
    t.YMin = o.YMin;
  }
  if (t.XMax > o.XMax) {
    const double cut = (t.XMax - o.XMax) / tw * cw;
    win.XMax -= cut;
    lastColumn -= DrawRound(cut + 0.25);
    t.XMax = o.XMax;
  }
  if (t.YMax > o.YMax) {
    const double cut = (t.YMax - o.YMax) / th * ch;
    firstRow += int32_t(std::floor(cut));
    win.YMin += cut;
    t.YMax = o.YMax;
  }
  lastColumn = std::min(lastColumn, cw - 1);
  lastRow = std::min(lastRow, ch - 1);
  TRect s{firstColumn, firstRow, lastColumn, lastRow};
  TRect d = viewer->MapToScreenRect(t);
  // The bounds are inclusive: equal ones still mean one column or row and are let through.
  if (s.Bottom - s.Top < 0 || s.Right - s.Left < 0)
    return false;
  int64_t dh = int64_t(d.Bottom) - d.Top;
  const int64_t dw = int64_t(d.Right) - d.Left;
  const int64_t sourceWidth = std::max<int64_t>(int64_t(s.Right) - s.Left, 1);
  const int64_t lb = (3 * dw + 12) / 4 * 4;
  const int64_t mb = DrawRowBytes(sourceWidth);
  int64_t n = mb < lb ? (int64_t(s.Bottom) - s.Top + 3) * (int64_t(s.Right) - s.Left + 2) * 3 : mb + (dh + 1) * lb;

  workSrcRect = s;
  workDestRect = d;
  workDestExtent = TGIS_Extent{double(d.Left), double(d.Top), double(d.Right), double(d.Bottom)};
  partSrcRect = s;
  workSrcExtent = win;
  rowsNr = 1;
  // An estimate of 5000000 bytes halves to 625000 in three steps and gives 8 bands. There are
  // never more bands than destination rows, so none is left without height.
  while (n > DrawTileBandBytes) {
    rowsNr *= 2;
    n /= 2;
    if (rowsNr > dh) {
      rowsNr = int32_t(std::max<int64_t>(dh, 1));
      break;
    }
  }
  if (rowsNr > 1) {
    s = SetPartSourceRect(0);
    d = BandDestRect(0);
    dh = int64_t(d.Bottom) - d.Top;
    n = mb + dh * lb;
  }
  if (dh <= 0 || dw <= 0)
    return false;
  TGIS_DrawBandBuffer buffer;
  if (!DrawTakeBuffer(buffer, n))
    return false;
  SetShadowSize(t, int32_t(sourceWidth));
  win.XMax = std::min(win.XMax, win.XMin + cw);
  win.YMax = std::min(win.YMax, win.YMin + ch);
  workSrcExtent = win;

  const double winWidth = win.XMax - win.XMin;
  const double winHeight = win.YMax - win.YMin;
  if (!(winWidth > 0) || !(winHeight > 0))
    return false;
  // The vertical scale of the whole tile: with several bands dh is one band's height, which would
  // shrink every band by the number of bands.
  const int64_t tileHeight = int64_t(workDestRect.Bottom) - workDestRect.Top;
  // Inclusive row counts decide whether the tile is enlarged; the exact window then gives the
  // scale. A tile 512 pixels high over rows 0 to 255 gives 513 / 256, just above 2, and then 512 /
  // 256 = 2.
  double iy = double(tileHeight + 1) / double(int64_t(workSrcRect.Bottom) - workSrcRect.Top + 1);
  if (iy > 1)
    iy = double(tileHeight) / winHeight;
  const double f = double(dw) / winWidth;
  const double k = f > 1 ? (win.XMin - std::floor(win.XMin)) * f : 0;
  double m = 0;

  bool result = false;
  TGIS_DrawBandBuffer maskBuffer;
  for (int32_t band = 0; band < rowsNr; ++band) {
    d = BandDestRect(band);
    s = SetPartSourceRect(band);
    const TGIS_Extent e = BandSrcExtent(band);
    int64_t r = 0, h = 0, c = 0, w = 0;
    if (iy >= 1) {
      m = (e.YMin - std::floor(e.YMin)) * iy;
      s.Top = int32_t(std::floor(std::min(std::abs(e.YMax), std::abs(e.YMin))));
      // The extra row is there because s.Bottom is inclusive in this method, unlike in DrawExtent.
      r = int64_t(s.Bottom) - s.Top + 1;
      h = DrawRound(r * iy);
    } else {
      r = h = DrawRound(iy * (int64_t(s.Bottom) - s.Top + 1));
    }
    if (f >= 1) {
      c = int64_t(s.Right) - s.Left + 1;
      w = DrawRound(f * c);
    } else {
      c = w = DrawRound(f * (int64_t(s.Right) - s.Left + 1));
    }
    if (r <= 0 || c <= 0 || DrawRowBytes(c) * r > n)
      continue;
    infoHeader.biWidth = int32_t(c);
    infoHeader.biHeight = int32_t(r);
    infoHeader.biSizeImage = 0;
    extZoom = GetZoomFactor(viewer->Zoom() * (t.XMax - t.XMin), winWidth);
    // Only the rectangle to read moves to the reduced resolution; r and c, the size of the band
    // that gets filled, stay as they are.
    if (extZoom != 1) {
      s.Left = int32_t(std::floor(s.Left * extZoom));
      s.Top = int32_t(std::floor(s.Top * extZoom));
      s.Right = DrawRound(s.Right * extZoom);
      s.Bottom = DrawRound(s.Bottom * extZoom);
    }
    // The band's last column and row are inclusive here; the band reader takes them exclusive.
    ReadBandRows(buffer.Bytes(DrawRowBytes(c) * r), n, TRect{s.Left, s.Top, s.Right + 1, s.Bottom + 1}, int32_t(r),
                 int32_t(c));
    if (makeTransparent && !wasTransparent)
      BuildTransparencyMasks();
    putBandOnCanvas(buffer, maskBuffer, n, d, d.Left - DrawRound(k), d.Top - DrawRound(m), c, r, w, h, k, m, false);
    result = true;
  }
  if (_frame) {
    // Changes only the brush colour; the solid style was set by openDrawGate. The outline follows
    // the cut tile, not the whole of _extent.
    TGIS_GDI *canvas = viewer->Canvas();
    canvas->Brush()->SetColor(clAqua);
    const TRect frame = viewer->MapToScreenRect(t);
    canvas->FrameRect(TRect{frame.Left, frame.Top, frame.Right + 1, frame.Bottom + 1});
  }
  return result;
}
