#include "gis/storage/GisLayerGIF.h"

namespace {

// "GIF" and a version the layer reads; the platform's reader takes other versions too.
bool HasGifSignature(const QByteArray &_bytes)
{
  return _bytes.startsWith("GIF87a") || _bytes.startsWith("GIF89a");
}

} // namespace

TGIS_LayerGIF::TGIS_LayerGIF() = default;

TGIS_LayerGIF::~TGIS_LayerGIF() = default;

void TGIS_LayerGIF::StampAndReadConfig()
{
  openPicture(TPictureKind{{QStringLiteral(".GFW"), QStringLiteral(".GIFW"), QStringLiteral(".WLD")},
                           QStringLiteral("Graphics Interchange Format (GIF)\r\n%1 x %2; %3 bit"),
                           8,
                           &HasGifSignature});
}
