#pragma once

#include "gis/raster/GisLayerPixel.h"

#include <QByteArray>

#include <memory>

class TStream;

// The picture of a GetMap answer as a pixel layer: the whole body decoded as the image kind of the
// answer's content type (GisImageKindFromMime: 1 GIF, 2 JPEG, 3 PNG), JPEG through the kernel's
// own decoder. Its alpha (PNG and GIF transparency) is kept and drawn. It has no path and no world file: its rows cover its extent, which the caller sets.
class TGIS_LayerWMSPicture : public TGIS_LayerPixel
{
public:
  // _kind as GisImageKindFromMime gives it for a response.
  explicit TGIS_LayerWMSPicture(int _kind);

  // A picture with an alpha channel (a transparent map image) draws with it, unless the style
  // names an alpha band of its own.
  void PrepareDrawSettings() override;

protected:
  // Decodes the layer's Stream; a body that is not a whole picture of the kind (another kind, HTML,
  // a truncated image) raises EGIS_Exception (bad layer format).
  void StampAndReadConfig() override;

private:
  int imageKind = 0;
};

// The bytes of a stream from its start; the position is left at the start.
QByteArray GisWmsStreamBytes(TStream &_stream);
