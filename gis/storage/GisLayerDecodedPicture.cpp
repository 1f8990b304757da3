#include "gis/storage/GisLayerDecodedPicture.h"

#include "gis/core/GisUtilsFiles.h"
#include "gis/core/GisPictureHeader.h"
#include "gis/raster/GisGifDecoder.h"
#include "gis/storage/GisPictureOpenError.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/Stream.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cstring>

namespace {

// A picture layer holds the whole picture decoded: up to 1 GB of it (four bytes a pixel), as large
// pictures of users' collections take.
constexpr qint64 PictureLayerMaxDecodedBytes = 1024LL * 1024 * 1024;
constexpr qint64 PictureLayerMegabyte = 1024 * 1024;

// Why the picture must not be decoded on the layer. PNG decodes through the program's own decoder
// up to the layer's bound; other formats through the platform's readers, which refuse more than
// their process-wide allocation limit (kept as it is: the refusal then gives the declared size
// instead of a bare read error). A GIF counts only what its decoder draws of its screen.
QString PictureLayerRefusal(const QByteArray &_bytes)
{
  if (GisIsGifData(_bytes))
    return GisPictureSizeRefusal(GisGifDrawnSize(_bytes), PictureLayerMaxDecodedBytes);
  const qint64 readerLimit = qint64(QImageReader::allocationLimit()) * PictureLayerMegabyte;
  if (GisIsPngData(_bytes) || readerLimit <= 0)
    return GisPictureRefusal(_bytes, PictureLayerMaxDecodedBytes);
  return GisPictureRefusal(_bytes, std::min(PictureLayerMaxDecodedBytes, readerLimit));
}

} // namespace

TGIS_LayerDecodedPicture::TGIS_LayerDecodedPicture() { FSubType |= gisLayerSubTypePersistent; }

TGIS_LayerDecodedPicture::~TGIS_LayerDecodedPicture() = default;

bool TGIS_LayerDecodedPicture::readSourceBytes(QByteArray &_bytes) const
{
  if (TStream *given = Stream()) {
    given->SetPosition(0);
    const int64_t size = given->Size();
    if (size <= 0 || size > int64_t(INT32_MAX))
      return false;
    _bytes.resize(qsizetype(size));
    int64_t done = 0;
    while (done < size) {
      const int32_t got = given->Read(_bytes.data() + done, int32_t(size - done));
      if (got <= 0)
        break;
      done += got;
    }
    _bytes.resize(qsizetype(done));
    return done > 0;
  }
  if (Path().isEmpty() || !QFileInfo(Path()).isFile())
    return false;
  QFile file(Path());
  if (!file.open(QIODevice::ReadOnly))
    return false;
  _bytes = file.readAll();
  return !_bytes.isEmpty();
}

void TGIS_LayerDecodedPicture::loadPicture()
{
  QByteArray bytes;
  if (!readSourceBytes(bytes) || (acceptsBytes && !acceptsBytes(bytes)))
    GisRaisePictureReadError(*this, 0);
  const QString refusal = PictureLayerRefusal(bytes);
  if (!refusal.isEmpty())
    GisRaisePictureRefusal(*this, refusal);
  QString why;
  try {
    picture = GisDecodePicture(bytes, &why);
  } catch (const std::bad_alloc &) {
    picture = {};
  }
  if (picture.Rows.isNull() && !why.isEmpty())
    GisRaisePictureRefusal(*this, why);
  if (picture.Rows.isNull())
    GisRaisePictureReadError(*this, 0);
}

void TGIS_LayerDecodedPicture::openPicture(const TPictureKind &_kind)
{
  acceptsBytes = _kind.AcceptsBytes;
  try {
    loadPicture();
  } catch (...) {
    // A layer that failed to open stays closed.
    FIsOpened = false;
    throw;
  }
  FBitWidth = picture.Size.width();
  FBitHeight = picture.Size.height();
  realBitCount = 24;
  realLineWidth = 3 * FBitWidth;
  intLineWidth = realLineWidth;
  infoHeader.biWidth = 0;
  infoHeader.biHeight = 0;
  infoHeader.biPlanes = 1;
  infoHeader.biBitCount = 24;
  if (!picture.Alpha.empty()) {
    formatAlpha = true;
    isPartialTransparent = true;
    defaultPartialTransparent = true;
    forceCachedMode = true;
  }
  ReadWorldFiles(_kind.WorldFileExtensions);
  if (picture.HasTransparentColor) {
    const uint32_t c = picture.TransparentColor;
    internalTransparentColor = RGBQUAD{uint8_t(c & 0xFF), uint8_t((c >> 8) & 0xFF), uint8_t((c >> 16) & 0xFF), 255};
  }
  TGIS_LayerPixel::StampAndReadConfig();
  if (!Stream())
    GisStampPictureAge(Path(), FAge);
  FFileInfo = _kind.FileInfoFormat.arg(FBitWidth).arg(FBitHeight).arg(_kind.BitCount);
}

void TGIS_LayerDecodedPicture::Alive()
{
  if (!HasPicture() && IsOpened())
    loadPicture();
}

void TGIS_LayerDecodedPicture::Dormant()
{
  TGIS_LayerPixel::Dormant();
  picture = {};
}

int32_t TGIS_LayerDecodedPicture::ReadBitmapLine(uint8_t *_buffer, int32_t _linenr, int32_t _start, int32_t _bytes)
{
  if (!HasPicture() || !_buffer || _start < 0 || _bytes <= 0)
    return 0;
  const int32_t count = std::min(_bytes, 3 * picture.Size.width() - _start);
  if (count <= 0)
    return 0;
  const int32_t end = _start + count;
  // The asked bytes of the line: those of Rows where they lie, the clear colour around them.
  const int32_t row = std::clamp(_linenr, 0, picture.Size.height() - 1) - picture.RowsAt.y();
  const int32_t rowsStart = 3 * picture.RowsAt.x();
  const bool rowHeld = row >= 0 && row < picture.Rows.height();
  const int32_t from = rowHeld ? std::clamp(rowsStart, _start, end) : end;
  const int32_t to = rowHeld ? std::clamp(rowsStart + 3 * picture.Rows.width(), from, end) : end;
  fillClear(_buffer, _start, from);
  if (from < to)
    std::memcpy(_buffer + (from - _start), picture.Rows.constScanLine(row) + (from - rowsStart),
                std::size_t(to - from));
  fillClear(_buffer + (to - _start), to, end);
  return count;
}

void TGIS_LayerDecodedPicture::fillClear(uint8_t *_buffer, int32_t _first, int32_t _end) const
{
  const uint32_t c = picture.ClearColor;
  const uint8_t bgr[3] = {uint8_t(c & 0xFF), uint8_t((c >> 8) & 0xFF), uint8_t((c >> 16) & 0xFF)};
  for (int32_t at = _first; at < _end; ++at)
    _buffer[at - _first] = bgr[at % 3];
}

uint8_t TGIS_LayerDecodedPicture::alphaAt(int32_t _x, int32_t _y) const
{
  const int32_t x = _x - picture.RowsAt.x();
  const int32_t y = _y - picture.RowsAt.y();
  if (x < 0 || y < 0 || x >= picture.Rows.width() || y >= picture.Rows.height())
    return picture.ClearAlpha;
  return picture.Alpha[std::size_t(y) * std::size_t(picture.Rows.width()) + std::size_t(x)];
}

void TGIS_LayerDecodedPicture::ApplyLineTransparency(uint8_t *_alpha, int32_t _linenr, int32_t _first, int32_t _count)
{
  if (!defaultPartialTransparent || picture.Alpha.empty()) {
    TGIS_LayerPixel::ApplyLineTransparency(_alpha, _linenr, _first, _count);
    return;
  }
  if (!_alpha || _count <= 0 || FBitWidth <= 0 || FBitHeight <= 0)
    return;
  const double zoom = extZoom > 0 ? extZoom : 1.0;
  const int32_t row = std::clamp(int32_t(Round(_linenr / zoom)), 0, FBitHeight - 1);
  const int32_t first = int32_t(Round(_first / zoom));
  // Each asked pixel of a resampled row takes the alpha of the picture's pixel under it.
  for (int32_t i = 0; i < _count; ++i) {
    const int32_t source = zoom == 1 ? first + i : first + int32_t(i / zoom);
    _alpha[i] = alphaAt(std::clamp(source, 0, FBitWidth - 1), row);
  }
}
