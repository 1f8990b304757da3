#pragma once

#include "gis/storage/GisLayerDecodedPicture.h"

#include <memory>

// A PNG picture as a raster layer, decoded by the platform's PNG reader; placed by a world file
// (".pgw", then ".pngw") or a raster table. With Antialias the picture is resampled once (Lanczos)
// to the drawn size, between 0.05 and 2 times its own.
class TGIS_LayerPNG : public TGIS_LayerDecodedPicture
{
public:
  TGIS_LayerPNG();
  ~TGIS_LayerPNG() override;

  void Dormant() override;
  void SetAntialias(bool _value) override;
  double GetZoomFactor(double _dwidth, double _swidth) override;
  double SetupExtZoom(double _dwidth, double _swidth, double _dheight, double _sheight) override;
  void SetupLineReader(T_GetLineFunc &_func) override;

  int32_t ScaledWidth() const { return scaledBmp ? scaledBmp->width() : 0; }
  int32_t ScaledHeight() const { return scaledBmp ? scaledBmp->height() : 0; }

protected:
  void StampAndReadConfig() override;

private:
  // The smoothed picture at the size, resampled again only when the size changes.
  void resizeScaledPicture(int32_t _width, int32_t _height);
  int32_t readScaledLine(uint8_t *_buffer, int32_t _linenr, int32_t _start, int32_t _bytes);

  std::unique_ptr<QImage> scaledBmp;
};
