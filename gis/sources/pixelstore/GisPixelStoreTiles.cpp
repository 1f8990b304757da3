#include "gis/sources/pixelstore/GisPixelStoreTiles.h"

#include "gis/core/GisJpegPicture.h"
#include "gis/core/GisPictureHeader.h"
#include "gis/raster/GisBitmapFile.h"
#include "gis/sources/pixelstore/GisPixelStoreGrid.h"
#include "platform/rtl/MemoryStream.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <zlib.h>

#include <climits>

namespace {

bool PixelStoreSideFits(const QSize &size)
{
  return size.width() >= 1 && size.height() >= 1 && size.width() <= GIS_PIXELSTORE_MAX_TILE_SIDE &&
         size.height() <= GIS_PIXELSTORE_MAX_TILE_SIDE;
}

// Whether the JPEG data ends with its end-of-image marker (zero bytes after it allowed): the
// decoder fills what a truncated stream lacks with grey, which a stored tile must not show.
bool JpegTileEndsWhole(const QByteArray &blob)
{
  qsizetype end = blob.size();
  while (end > 0 && blob.at(end - 1) == '\0')
    --end;
  return end >= 2 && uint8_t(blob.at(end - 2)) == 0xFF && uint8_t(blob.at(end - 1)) == 0xD9;
}

// Whether the tile may be decoded: its header declares a size a tile can have (the message gives
// the declared size otherwise) and its PNG chunks fit its bytes. A tile is read again at every
// drawing, so what it declares is checked before each decoding allocates it.
bool TileMayBeDecoded(const QByteArray &blob, const char *kind, QString &why)
{
  why = GisPictureRefusal(blob, GisPictureDecodedBytes(QSize(GIS_PIXELSTORE_MAX_TILE_SIDE, GIS_PIXELSTORE_MAX_TILE_SIDE)));
  if (!why.isEmpty())
    return false;
  const QSize size = GisPictureDeclaredSize(blob);
  if (PixelStoreSideFits(size))
    return true;
  why = size.isEmpty() ? QStringLiteral("no readable %1 header").arg(QLatin1String(kind))
                       : QStringLiteral("%1 of %2 x %3 pixels").arg(QLatin1String(kind)).arg(size.width()).arg(size.height());
  return false;
}

QImage DecodeJpegTile(const QByteArray &blob, QString &why)
{
  if (!JpegTileEndsWhole(blob)) {
    why = QStringLiteral("JPEG without its end marker");
    return QImage();
  }
  if (!TileMayBeDecoded(blob, "JPEG", why))
    return QImage();
  uint16_t code = 0;
  QImage image = GisDecodeJpegPicture(blob, &code);
  if (image.isNull())
    why = QStringLiteral("JPEG decoder code %1: %2").arg(code).arg(GisJpegResultSentence(code));
  return image;
}

QImage DecodePngTile(const QByteArray &blob, QString &why)
{
  if (!TileMayBeDecoded(blob, "PNG", why))
    return QImage();
  QBuffer buffer;
  buffer.setData(blob);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "png");
  const QSize size = reader.size();
  QImage image = reader.read();
  if (image.isNull() || image.size() != size) {
    why = QStringLiteral("PNG not decoded: ") + reader.errorString();
    return QImage();
  }
  return image.convertToFormat(QImage::Format_BGR888);
}

// Inflates into out until it is full; true when the stream ended there and had nothing more.
class TGridTileInflater
{
public:
  explicit TGridTileInflater(const QByteArray &blob)
  {
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(blob.constData()));
    stream.avail_in = uInt(blob.size());
    ready = inflateInit(&stream) == Z_OK;
  }
  ~TGridTileInflater()
  {
    if (ready)
      inflateEnd(&stream);
  }
  TGridTileInflater(const TGridTileInflater &) = delete;
  TGridTileInflater &operator=(const TGridTileInflater &) = delete;

  // Fills count bytes; false when the stream ends or fails before.
  bool Fill(char *out, int64_t count)
  {
    if (!ready)
      return false;
    stream.next_out = reinterpret_cast<Bytef *>(out);
    while (count > 0) {
      const uInt chunk = uInt(std::min<int64_t>(count, INT_MAX));
      stream.avail_out = chunk;
      const int result = inflate(&stream, Z_NO_FLUSH);
      count -= chunk - stream.avail_out;
      if (count > 0 && result != Z_OK)
        return false;
    }
    return true;
  }
  // True when the stream ends here, whole, without a further byte.
  bool EndsHere()
  {
    char extra = 0;
    stream.next_out = reinterpret_cast<Bytef *>(&extra);
    stream.avail_out = 1;
    const int result = inflate(&stream, Z_FINISH);
    return result == Z_STREAM_END && stream.avail_out == 1;
  }

private:
  z_stream stream{};
  bool ready = false;
};

} // namespace

bool GisPixelStoreTypeFromValue(int64_t value, TGIS_PixelStoreType2 &type)
{
  if (value < gisPixelStoreTypeBMP || value > gisPixelStoreTypeGRID)
    return false;
  type = TGIS_PixelStoreType2(value);
  return true;
}

QImage GisPixelStoreDecodeImageTile(TGIS_PixelStoreType2 type, const QByteArray &blob, QString &why)
{
  switch (type) {
  case gisPixelStoreTypeBMP:
    return GisDecodeBitmapFile(blob.constData(), blob.size(), GIS_PIXELSTORE_MAX_TILE_SIDE, &why);
  case gisPixelStoreTypeJPEG24:
  case gisPixelStoreTypeJPEG8:
    return DecodeJpegTile(blob, why);
  case gisPixelStoreTypePNG24:
  case gisPixelStoreTypePNG8:
  case gisPixelStoreTypePNG1:
    return DecodePngTile(blob, why);
  case gisPixelStoreTypeGRID:
    break;
  }
  why = QStringLiteral("not an image tile");
  return QImage();
}

bool GisPixelStoreInflateGridTile(const QByteArray &blob, TGIS_GridClass &grid, QString &why)
{
  TGridTileInflater inflater(blob);
  QByteArray record(TGIS_GridClass::RecordHeaderSize, '\0');
  if (!inflater.Fill(record.data(), record.size())) {
    why = QStringLiteral("no grid record header in the zlib stream");
    return false;
  }
  const int64_t width = qFromLittleEndian<uint16_t>(record.constData() + 4);
  const int64_t height = qFromLittleEndian<uint16_t>(record.constData() + 6);
  if (width < 1 || height < 1 || width > TGIS_GridClass::MaxRecordCount || height > TGIS_GridClass::MaxRecordCount) {
    why = QStringLiteral("grid record of %1 x %2 values").arg(width).arg(height);
    return false;
  }
  const int64_t size = TGIS_GridClass::RecordSize(width, height);
  record.resize(qsizetype(size));
  if (!inflater.Fill(record.data() + TGIS_GridClass::RecordHeaderSize, size - TGIS_GridClass::RecordHeaderSize) ||
      !inflater.EndsHere()) {
    why = QStringLiteral("zlib stream not of exactly %1 bytes").arg(size);
    return false;
  }
  TMemoryStream stream;
  stream.WriteBuffer(record.constData(), record.size());
  stream.SetPosition(0);
  if (!grid.LoadFromStream(stream)) {
    why = QStringLiteral("grid record not read");
    return false;
  }
  return true;
}
