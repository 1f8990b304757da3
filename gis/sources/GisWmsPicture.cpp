#include "gis/sources/GisWmsPicture.h"

#include "gis/core/GisException.h"
#include "gis/core/GisJpegPicture.h"
#include "gis/core/GisResource.h"
#include "gis/render/GisParamsPixel.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/Stream.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace {

constexpr int kWmsPictureGif = 1;
constexpr int kWmsPictureJpeg = 2;

// The whole picture, or a null image when the bytes are not a complete picture of the kind.
QImage DecodeWmsPicture(int _kind, const QByteArray &_bytes)
{
  if (_kind == kWmsPictureJpeg)
    return GisIsJpegData(_bytes) ? GisDecodeJpegPicture(_bytes) : QImage();
  QBuffer buffer;
  buffer.setData(_bytes);
  buffer.open(QIODevice::ReadOnly);
  // The format is the content type's, never guessed from the bytes: an HTML page stays a failure.
  QImageReader reader(&buffer, _kind == kWmsPictureGif ? QByteArrayLiteral("gif") : QByteArrayLiteral("png"));
  reader.setDecideFormatFromContent(false);
  QImage image;
  if (!reader.read(&image))
    return QImage();
  return image;
}

} // namespace

QByteArray GisWmsStreamBytes(TStream &_stream)
{
  QByteArray bytes(qsizetype(_stream.Size()), Qt::Uninitialized);
  _stream.SetPosition(0);
  if (!bytes.isEmpty())
    bytes.resize(_stream.Read(bytes.data(), int32_t(bytes.size())));
  _stream.SetPosition(0);
  return bytes;
}

TGIS_LayerWMSPicture::TGIS_LayerWMSPicture(int _kind) : imageKind(_kind) {}

void TGIS_LayerWMSPicture::StampAndReadConfig()
{
  TStream *body = Stream();
  const QImage image = body ? DecodeWmsPicture(imageKind, GisWmsStreamBytes(*body)) : QImage();
  if (image.isNull() || image.width() <= 0 || image.height() <= 0)
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_LAYERBADFORMAT), Name(), 0);
  // Rows are served from the decoded picture by the base's reader of an imported bitmap, opacity
  // from its alpha, row by row as the bitmap.
  impBmp = std::make_unique<QImage>(image.convertToFormat(QImage::Format_BGR888));
  impAlpha.clear();
  if (image.hasAlphaChannel()) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    impAlpha.resize(std::size_t(argb.width()) * std::size_t(argb.height()));
    for (int y = 0; y < argb.height(); ++y) {
      const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
      for (int x = 0; x < argb.width(); ++x)
        impAlpha[std::size_t(y) * std::size_t(argb.width()) + std::size_t(x)] = uint8_t(qAlpha(row[x]));
    }
    forceCachedMode = true;
  }
  FBitWidth = image.width();
  FBitHeight = image.height();
  realBitCount = 24;
  realLineWidth = 3 * FBitWidth;
  intLineWidth = 3 * FBitWidth;
  TGIS_LayerPixel::StampAndReadConfig();
}

void TGIS_LayerWMSPicture::PrepareDrawSettings()
{
  TGIS_LayerPixel::PrepareDrawSettings();
  if (!Viewer() || impAlpha.empty() || PixelParams()->AlphaBand() != 0)
    return;
  isPartialTransparent = true;
  defaultPartialTransparent = true;
  isEffectivePartialTransparent = Viewer()->CachedPaint();
}
