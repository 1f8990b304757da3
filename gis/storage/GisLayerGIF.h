#pragma once

#include "gis/storage/GisLayerDecodedPicture.h"

// A GIF picture (GIF87a or GIF89a, the first image) as a raster layer, decoded by the platform's
// GIF reader; placed by a world file (".gfw", then ".gifw") or a raster table. A file of another
// version, or an image without width or height, does not open.
class TGIS_LayerGIF : public TGIS_LayerDecodedPicture
{
public:
  TGIS_LayerGIF();
  ~TGIS_LayerGIF() override;

protected:
  void StampAndReadConfig() override;
};
