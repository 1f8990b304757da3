#pragma once

#include "gis/render/GisGdi.h"
#include "gis/render/GisSymbolViewer.h"
#include "platform/rtl/Math.h"

#include <vector>

// A viewer at 96 pixels per inch, zoom and scale 1, for drawing symbols: the style-size bands of
// the viewer (negative pixels, positive twips of at least one pixel, 1,000,000,000 and above
// twips scaled with the map, -1,000,000,000 and below following the zoom).
class SymbolTestViewer : public IGIS_SymbolViewer
{
public:
  explicit SymbolTestViewer(TGIS_GDI *canvas = nullptr) : FCanvas(canvas) {}

  int TwipsToPixels(int size) const override
  {
    constexpr double ppi = 96, zoom = 1, scale = 1;
    if (size <= -1'000'000'000) {
      const int value = static_cast<int>(Round((size + 1'000'000'000.0) * 100 * zoom));
      return value == 0 ? 1 : value;
    }
    if (size < 0)
      return -size;
    if (size == 0)
      return 0;
    if (size < 1'000'000'000) {
      const double x = ppi * size;
      return x > 1440 ? static_cast<int>(Round(x / 1440)) : 1;
    }
    return static_cast<int>(Round(ppi * scale * (size - 1'000'000'000.0) / 1440));
  }
  int PixelsToTwips(int size) const override { return static_cast<int>(Round(size * 1440.0 / 96)); }
  double RotationAngle() const override { return Rotation; }
  TGIS_GDI *Canvas() const override { return FCanvas; }
  TGIS_Device Device() const override { return DeviceKind; }
  std::vector<TPoint> &DrawBuf() override { return Points; }
  TColor Color() const override { return Background; }

  double Rotation = 0;
  TGIS_Device DeviceKind = gisDeviceWindow;
  std::vector<TPoint> Points;
  TColor Background = 0xFFFFFF;

private:
  TGIS_GDI *FCanvas;
};
