/*
 * Opens a GIF by handing the inherited picture opener its world-file extensions, description
 * pattern, bit depth of 8 and a GIF data check.
 */
#include "gis/storage/GisLayerGIF.h"

#include "gis/core/GisPictureHeader.h"

TGIS_LayerGIF::TGIS_LayerGIF() = default;

TGIS_LayerGIF::~TGIS_LayerGIF() = default;

void TGIS_LayerGIF::StampAndReadConfig()
{
  openPicture(TPictureKind{{QStringLiteral(".GFW"), QStringLiteral(".GIFW"), QStringLiteral(".WLD")},
                           QStringLiteral("Graphics Interchange Format (GIF)\r\n%1 x %2; %3 bit"),
                           8,
                           &GisIsGifData});
}
