/*
 * Serves a JPEG as 24-bit rows, either straight from the decoder at its current reduction or, with
 * Antialias, from one resampled picture. Opening prepares the decoder, the sizes and the row cache
 * before the pixel layer's own step runs. A zoom call then fixes the reduction and the smoothed
 * size, and the reader bound by SetupLineReader works from both. Building the smoothed picture
 * turns Antialias off for a moment, so that the layer can be drawn through its plain reader.
 */
#include "gis/storage/GisLayerJPG.h"

#include "gis/core/GisUtilsFiles.h"
#include "gis/core/GisLogging.h"
#include "gis/raster/GisFileJPEG.h"
#include "gis/raster/GisJpegResultCodes.h"
#include "gis/storage/GisPictureOpenError.h"
#include "gis/storage/GisPictureZoom.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Bitmap.h"

#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <new>

namespace {

// Smoothed JPEG display zooms.
constexpr double JpegSmoothZoomLow = 0.0125;
constexpr double JpegSmoothZoomHigh = 2.0;

} // namespace

TGIS_LayerJPG::TGIS_LayerJPG() : jpegDecoder(std::make_unique<TGIS_JPEGDecoder>())
{
  FSubType |= gisLayerSubTypePersistent;
}

TGIS_LayerJPG::~TGIS_LayerJPG() = default;

void TGIS_LayerJPG::openPicture()
{
  uint16_t code = 0;
  try {
    if (TStream *given = Stream()) {
      given->SetPosition(0);
      jpegDecoder->LoadFromStream(*given);
    } else {
      jpegDecoder->LoadFromFile(Path());
    }
    jpegDecoder->SetMemoryThreshold(MemoryThreshold());
    code = jpegDecoder->Initialize(DormantMode());
  } catch (const std::bad_alloc &) {
    GisRaisePictureReadError(*this, 0);
  } catch (const Exception &) {
    GisRaisePictureReadError(*this, 0);
  }
  if (code != 0)
    GisRaisePictureReadError(*this, code, JpegResultSentence(code));
  // The note and code of an earlier opening go first, so noteDamage compares against 0 and tells
  // whatever Initialize already met.
  damageNote.clear();
  notedDamage = 0;
  noteDamage();

  realBitCount = 24;
  FBitWidth = jpegDecoder->Width();
  FBitHeight = jpegDecoder->Height();
  // Needs both sizes set above, because rowCacheLimit multiplies them to decide whether rows are
  // kept.
  rowCache.Reset(FBitHeight, rowCacheLimit());
  // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and gets (15 + 3) / 4 *
  // 4 = 16.
  realLineWidth = (3 * FBitWidth + 3) / 4 * 4;
  intLineWidth = realLineWidth;
  infoHeader.biWidth = 0;
  infoHeader.biHeight = 0;
  infoHeader.biPlanes = 1;
  infoHeader.biBitCount = 24;

  ReadWorldFiles({QStringLiteral(".JGW"), QStringLiteral(".JFW"), QStringLiteral(".JPGW"), QStringLiteral(".PIW"),
                  QStringLiteral(".WLD")});
  TGIS_LayerPixel::StampAndReadConfig();
  if (!Stream())
    GisStampPictureAge(Path(), FAge);
  FFileInfo = QStringLiteral("JPEG File Interchange Format (JPG)\r\n%1 x %2; %3 bit").arg(FBitWidth).arg(FBitHeight).arg(24);
}

void TGIS_LayerJPG::StampAndReadConfig()
{
  try {
    openPicture();
  } catch (...) {
    // A layer that failed to open keeps no decoder state and stays closed.
    jpegDecoder = std::make_unique<TGIS_JPEGDecoder>();
    FIsOpened = false;
    throw;
  }
}

void TGIS_LayerJPG::Alive() { jpegDecoder->Alive(); }

void TGIS_LayerJPG::Dormant()
{
  // Frees the pixels but leaves scaledWidth and scaledHeight, so the next smoothed read builds the
  // picture again at the same size.
  scaledBmp.reset();
  rowCache.Clear();
  jpegDecoder->Dormant();
  TGIS_LayerPixel::Dormant();
}

void TGIS_LayerJPG::SetAntialias(bool _value)
{
  if (_value == FAntialias)
    return;
  // The bound reader is a fixed method that does not test FAntialias itself, so a change of the
  // flag takes effect only through the new binding.
  FAntialias = _value;
  SetupLineReader(getLineFunc);
}

// Never below 1, since callers divide by it.
int32_t TGIS_LayerJPG::DecoderScale() const { return std::max(jpegDecoder->Scale(), 1); }

int32_t TGIS_LayerJPG::applyDecoderScale(double _dwidth, double _swidth)
{
  jpegDecoder->SetScale(GisJpegScaleForZoom(_dwidth, _swidth));
  return DecoderScale();
}

double TGIS_LayerJPG::GetZoomFactor(double _dwidth, double _swidth)
{
  const int32_t scale = applyDecoderScale(_dwidth, _swidth);
  double result = 1.0 / scale;
  if (FAntialias) {
    // A source width of 0 counts as zoom 1. Drawing 1000 units on 500 gives 0.5; drawing them on
    // 5000 gives 5, which is held at 2. Only the size is set here; readScaledLine builds the
    // picture when a row is asked for.
    const double z = _swidth != 0 ? _dwidth / _swidth : 1.0;
    result = std::clamp(z, JpegSmoothZoomLow, JpegSmoothZoomHigh);
    scaledWidth = GisScaledPictureSize(baseCellWidth, result);
    scaledHeight = GisScaledPictureSize(baseCellHeight, result);
  }
  extZoom = result;
  return result;
}

double TGIS_LayerJPG::SetupExtZoom(double _dwidth, double _swidth, double _dheight, double _sheight)
{
  const int32_t scale = applyDecoderScale(_dwidth, _swidth);
  double zx = 1.0 / scale;
  double zy = zx;
  if (FAntialias) {
    // The smoothed zooms are measured against the full picture, not the source size passed in, and
    // each axis has its own: 1000 x 800 pixels drawn on 400 x 400 give 0.4 and 0.5 before the
    // limits apply.
    zx = FBitWidth > 0 ? _dwidth / FBitWidth : 1.0;
    zy = FBitHeight > 0 ? _dheight / FBitHeight : 1.0;
    GisLimitPictureZooms(zx, zy);
    scaledWidth = GisScaledPictureSize(baseCellWidth, zx);
    scaledHeight = GisScaledPictureSize(baseCellHeight, zy);
  }
  (void)_sheight;
  extZoomX = zx;
  extZoomY = zy;
  extZoom = zx;
  return zx;
}

void TGIS_LayerJPG::SetupLineReader(T_GetLineFunc &_func)
{
  using namespace std::placeholders;
  if (FAntialias)
    _func = std::bind(&TGIS_LayerJPG::readScaledLine, this, _1, _2, _3, _4);
  else
    _func = std::bind(&TGIS_LayerJPG::ReadBitmapLine, this, _1, _2, _3, _4);
}

int64_t TGIS_LayerJPG::rowCacheLimit() const
{
  // Multiplied in 64 bits, as 50000 x 50000 pixels would already overflow 32. With a threshold of
  // 10, a picture of 5000 x 4000 has 20 million pixels, more than the 10 million kept, so the
  // limit is 30 million bytes at 3 bytes a pixel.
  const int64_t pixels = int64_t(FBitWidth) * FBitHeight;
  const int64_t keptPixels = int64_t(MemoryThreshold()) * 1000000;
  if (DormantMode() == gisLayerDormantAgressive || pixels <= keptPixels)
    return 0;
  return 3 * keptPixels;
}

int32_t TGIS_LayerJPG::ReadBitmapLine(uint8_t *_buffer, int32_t _linenr, int32_t _start, int32_t _bytes)
{
  // Less than one whole 3-byte pixel gives nothing.
  if (!_buffer || _bytes < 3)
    return 0;
  const int32_t scale = DecoderScale();
  const bool cached = DormantMode() != gisLayerDormantAgressive;
  if (cached) {
    // A negative answer means the row is not held; 0 is a valid answer and is returned. The scale
    // is part of the request because the same row number means another source row at another
    // reduction.
    const int32_t kept = rowCache.Read(_linenr, scale, _start, _bytes, _buffer);
    if (kept >= 0)
      return kept;
  }
  const int32_t pixels = jpegDecoder->DecodeLine(_buffer, _linenr * scale, _start / 3, _bytes / 3);
  noteDamage();
  if (cached)
    rowCache.Keep(_linenr, scale, _start, _bytes, _buffer, pixels);
  return std::max(pixels, 0);
}

void TGIS_LayerJPG::noteDamage()
{
  // Bytes skipped between segments are met first and told; a worse damage met later is told too.
  const uint16_t code = jpegDecoder->DamageCode();
  // This runs after every decoded row, so an unchanged code must return before the log is written.
  if (code == notedDamage)
    return;
  notedDamage = code;
  const QString file = Path().isEmpty() ? Name() : QFileInfo(Path()).fileName();
  damageNote = QStringLiteral("\"%1\" is damaged: %2").arg(file, jpegDecoder->DamageNote());
  qCWarning(GisLog).noquote() << damageNote;
}

int32_t TGIS_LayerJPG::readScaledLine(uint8_t *_buffer, int32_t _linenr, int32_t _start, int32_t _bytes)
{
  // No zoom has set a size yet. That is accepted only at zoom 1, where the call below sets the
  // size for it; at another zoom no row is given.
  if (scaledWidth == 0) {
    if (extZoom != 1)
      return 0;
    GetZoomFactor(1, 1);
  }
  // Built on first use, after Dormant, or when a zoom call changed the size; otherwise the picture
  // is reused for each row.
  if (!scaledBmp || scaledBmp->width() != scaledWidth || scaledBmp->height() != scaledHeight)
    buildScaledPicture();
  if (!scaledBmp)
    return 0;
  return GisReadPictureSegment(*scaledBmp, _buffer, _linenr, _start, _bytes);
}

void TGIS_LayerJPG::buildScaledPicture()
{
  // Size and zooms are saved because drawing the layer below can pass through its own zoom
  // methods, which overwrite these fields. They are put back at the end, so the finished picture
  // matches the size readScaledLine compares it with.
  const int32_t width = scaledWidth;
  const int32_t height = scaledHeight;
  const double zoom = extZoom;
  const double zoomX = extZoomX;
  const double zoomY = extZoomY;
  const int32_t scale = DecoderScale();
  // The picture is read at the decoder's reduction into plain rows first, without smoothing.
  SetAntialias(false);
  // The intermediate bitmap has the reduced size, at least 1 x 1: a width of 1003 at scale 4 gives
  // 250.75, rounded to 251.
  TBitmap whole(std::max<int32_t>(1, int32_t(Round(double(baseCellWidth) / scale))),
                std::max<int32_t>(1, int32_t(Round(double(baseCellHeight) / scale))), pf24bit);
  DrawExtentToBitmap(Extent(), whole);
  SetAntialias(true);
  TBitmap scaled(width, height, pf24bit);
  ScaleBitmap(whole, scaled);
  scaledBmp = std::make_unique<QImage>(scaled.Image().convertToFormat(QImage::Format_BGR888));
  scaledWidth = width;
  scaledHeight = height;
  extZoom = zoom;
  extZoomX = zoomX;
  extZoomY = zoomY;
}
