/*
 * Decodes one tile from its stream into a 24-bit bitmap and, when the picture has alpha, a
 * separate opacity array. StampAndReadConfig does all the decoding and raises when no picture
 * results; PixelAt only reads the two buffers.
 */
#include "gis/sources/GisWebTilePicture.h"

#include "gis/core/GisException.h"
#include "gis/core/GisJpegPicture.h"
#include "gis/core/GisResource.h"
#include "platform/rtl/Stream.h"

#include <QByteArray>
#include <QImage>

T_webTilePicture::T_webTilePicture(TKind _kind) : kind(_kind)
{
  // A tile has no side files of its own: nothing is read beside it.
  SetUseConfig(false);
}

void T_webTilePicture::StampAndReadConfig()
{
  Alive();
  TStream *source = FileStream();
  QByteArray bytes;
  if (source) {
    // Read takes a 32-bit count, so larger streams are not read; a short read cuts the buffer to
    // the bytes received.
    const int64_t size = source->Size();
    if (size > 0 && size < int64_t(INT32_MAX)) {
      bytes.resize(qsizetype(size));
      source->SetPosition(0);
      bytes.resize(qsizetype(std::max<int32_t>(source->Read(bytes.data(), int32_t(size)), 0)));
    }
  }
  QImage picture;
  if (kind == Jpeg)
    picture = GisDecodeJpegPicture(bytes);
  else
    picture = QImage::fromData(bytes, "PNG");
  if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_LAYERBADFORMAT), Name(), 0);

  if (picture.hasAlphaChannel()) {
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    // One byte per pixel with no row padding, unlike the image's own lines, so the index is row *
    // width + column.
    impAlpha.resize(std::size_t(argb.width()) * std::size_t(argb.height()));
    for (int y = 0; y < argb.height(); ++y) {
      const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
      for (int x = 0; x < argb.width(); ++x)
        impAlpha[std::size_t(y) * std::size_t(argb.width()) + std::size_t(x)] = uint8_t(qAlpha(line[x]));
    }
    defaultPartialTransparent = true;
  }
  impBmp = std::make_unique<QImage>(picture.convertToFormat(QImage::Format_BGR888));
  FBitWidth = impBmp->width();
  FBitHeight = impBmp->height();
  realBitCount = 24;
  realLineWidth = 3 * FBitWidth;
  intLineWidth = 3 * FBitWidth;
  TGIS_LayerPixel::StampAndReadConfig();
}

bool T_webTilePicture::PixelAt(int32_t _column, int32_t _row, uint32_t &_color, bool &_transparent) const
{
  if (!impBmp || _column < 0 || _row < 0 || _column >= impBmp->width() || _row >= impBmp->height())
    return false;
  // BGR888 keeps blue first: bytes 0x10, 0x20, 0x30 give 0x00302010.
  const uchar *pixel = impBmp->constScanLine(_row) + 3 * _column;
  _color = uint32_t(pixel[0]) | (uint32_t(pixel[1]) << 8) | (uint32_t(pixel[2]) << 16);
  const std::size_t at = std::size_t(_row) * std::size_t(impBmp->width()) + std::size_t(_column);
  // Only alpha 0 counts as transparent, not 1 or 128; without alpha the array is empty and the
  // answer is false.
  _transparent = at < impAlpha.size() && impAlpha[at] == 0;
  return true;
}
