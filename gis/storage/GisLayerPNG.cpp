/*
 * Serves PNG rows from the decoded picture or, with Antialias, from a resampled copy. Unlike a
 * reader that resamples on demand, the zoom calls build the copy at once through
 * resizeScaledPicture, and the bound reader only picks rows from it. Without a copy the smoothed
 * reader falls back to the plain one.
 */
#include "gis/storage/GisLayerPNG.h"

#include "gis/storage/GisPictureZoom.h"
#include "platform/vcl/Bitmap.h"

#include <algorithm>

namespace {

constexpr double PngSmoothZoomLow = 0.05;
constexpr double PngSmoothZoomHigh = 2.0;

} // namespace

TGIS_LayerPNG::TGIS_LayerPNG() = default;

TGIS_LayerPNG::~TGIS_LayerPNG() = default;

void TGIS_LayerPNG::StampAndReadConfig()
{
  openPicture(TPictureKind{{QStringLiteral(".PGW"), QStringLiteral(".PNGW"), QStringLiteral(".WLD")},
                           QStringLiteral("Portable Network Graphic (PNG)\r\n%1 x %2, %3 bit"),
                           24,
                           {}});
}

void TGIS_LayerPNG::Dormant()
{
  TGIS_LayerDecodedPicture::Dormant();
  scaledBmp.reset();
}

void TGIS_LayerPNG::SetAntialias(bool _value)
{
  if (_value == FAntialias)
    return;
  FAntialias = _value;
  SetupLineReader(getLineFunc);
}

void TGIS_LayerPNG::SetupLineReader(T_GetLineFunc &_func)
{
  using namespace std::placeholders;
  if (FAntialias)
    _func = std::bind(&TGIS_LayerPNG::readScaledLine, this, _1, _2, _3, _4);
  else
    _func = std::bind(&TGIS_LayerPNG::ReadBitmapLine, this, _1, _2, _3, _4);
}

double TGIS_LayerPNG::GetZoomFactor(double _dwidth, double _swidth)
{
  // Plain reading has no reduction, so the zoom is 1 whatever is asked.
  if (!FAntialias)
    return 1.0;
  // Drawing 100 units on 1 gives 0.01, which is raised to 0.05; a source width of 0 counts as 1.
  const double z = std::clamp(_swidth != 0 ? _dwidth / _swidth : 1.0, PngSmoothZoomLow, PngSmoothZoomHigh);
  resizeScaledPicture(GisScaledPictureSize(FBitWidth, z), GisScaledPictureSize(FBitHeight, z));
  return z;
}

double TGIS_LayerPNG::SetupExtZoom(double _dwidth, double _swidth, double _dheight, double _sheight)
{
  (void)_swidth;
  (void)_sheight;
  double zx = 1.0;
  double zy = 1.0;
  if (FAntialias) {
    // Each axis is measured against the whole picture: 600 drawn from a width of 1200 is 0.5. The
    // source sizes play no part.
    zx = FBitWidth > 0 ? _dwidth / FBitWidth : 1.0;
    zy = FBitHeight > 0 ? _dheight / FBitHeight : 1.0;
    GisLimitPictureZooms(zx, zy);
    resizeScaledPicture(GisScaledPictureSize(FBitWidth, zx), GisScaledPictureSize(FBitHeight, zy));
  }
  extZoomX = zx;
  extZoomY = zy;
  return zx;
}

void TGIS_LayerPNG::resizeScaledPicture(int32_t _width, int32_t _height)
{
  if (scaledBmp && scaledBmp->width() == _width && scaledBmp->height() == _height)
    return;
  if (_width == FBitWidth && _height == FBitHeight) {
    // Smoothing at the picture's own size gives back its pixels: the rows are read as they are.
    scaledBmp.reset();
    return;
  }
  // Brings the decoded picture back if it was released, since the resampling below reads its rows.
  Alive();
  if (!HasPicture())
    return;
  TBitmap whole;
  whole.SetPixelFormat(pf24bit);
  whole.Assign(picture.Rows);
  TBitmap scaled(_width, _height, pf24bit);
  ScaleBitmap(whole, scaled);
  scaledBmp = std::make_unique<QImage>(scaled.Image().convertToFormat(QImage::Format_BGR888));
}

int32_t TGIS_LayerPNG::readScaledLine(uint8_t *_buffer, int32_t _linenr, int32_t _start, int32_t _bytes)
{
  // Reached at the picture's own size and after Dormant, when no copy exists.
  if (!scaledBmp)
    return ReadBitmapLine(_buffer, _linenr, _start, _bytes);
  return GisReadPictureSegment(*scaledBmp, _buffer, _linenr, _start, _bytes);
}
