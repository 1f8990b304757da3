/*
 * Picks the layer that will decode a WMS answer and weighs the picture's declared size while it is
 * still undecoded. The size check copies the stream through GisWmsStreamBytes, which rewinds it,
 * so the same stream can go on to the layer.
 */
#include "gis/sources/web/GisWmsPicture.h"

#include "gis/storage/GisLayerGIF.h"
#include "gis/storage/GisLayerJPG.h"
#include "gis/storage/GisLayerPNG.h"
#include "gis/core/GisPictureHeader.h"
#include "platform/rtl/Stream.h"

std::unique_ptr<TGIS_LayerPixel> GisNewAnswerPicture(int _kind)
{
  switch (_kind) {
  case 1:
    return std::make_unique<TGIS_LayerGIF>();
  case 2:
    return std::make_unique<TGIS_LayerJPG>();
  case 3:
    return std::make_unique<TGIS_LayerPNG>();
  default:
    return nullptr;
  }
}

QByteArray GisWmsStreamBytes(TStream &_stream)
{
  QByteArray bytes(qsizetype(_stream.Size()), Qt::Uninitialized);
  _stream.SetPosition(0);
  // Read's count trims the buffer, so a short read leaves no uninitialized tail.
  if (!bytes.isEmpty())
    bytes.resize(_stream.Read(bytes.data(), int32_t(bytes.size())));
  _stream.SetPosition(0);
  return bytes;
}

QString GisAnswerPictureRefusal(TStream &_stream, const QSize &_asked)
{
  if (!_asked.isValid())
    return QString();
  const QSize declared = GisPictureDeclaredSize(GisWmsStreamBytes(_stream));
  // One side too long is enough: for 256 x 256 asked, 257 x 10 is refused.
  if (!declared.isValid() || (declared.width() <= _asked.width() && declared.height() <= _asked.height()))
    return QString();
  return QStringLiteral("The server's picture is %1 x %2 pixels, larger than the %3 x %4 asked for")
      .arg(declared.width())
      .arg(declared.height())
      .arg(_asked.width())
      .arg(_asked.height());
}
