#pragma once

#include "gis/render/GisGdi.h"
#include "gis/render/GisGdiFactories.h"
#include "gis/viewer/GisPaintException.h"
#include "gis/viewer/GisPaintTileTarget.h"
#include "platform/vcl/Bitmap.h"
#include "tests/gis/viewer/ViewerTestSupport.h"
#include "tests/support/ImageProbes.h"

#include <QColor>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

// A window as the viewer sees it: a client size and the surface image the window shows. The
// viewer paints on the surface through the window canvas; tests read the pixels from it.
class TWindowHostViewer : public TTestViewer
{
public:
  TWindowHostViewer(int32_t _width = 200, int32_t _height = 100) : TTestViewer(_width, _height)
  {
    Surface.SetPixelFormat(pf24bit);
    Surface.SetSize(_width, _height);
    Surface.ImageForWriting().fill(Qt::black);
  }

  TCanvas *ControlCanvas() const override { return const_cast<TBitmap &>(Surface).Canvas(); }
  void ControlShowSurface() override { ++SurfaceShown; }

  const QImage &WindowImage() const { return Surface.Image(); }
  const QImage &Ghost() const { return GetDeviceGhost()->GetBitmap()->Image(); }
  // The window as a fresh window shows it before anything is painted.
  void ClearWindow() { Surface.ImageForWriting().fill(Qt::black); }

  // Points the viewer at a device context: a canvas of the given size drawn from (0, 0).
  void UseDeviceContext(TGIS_GDI *_canvas, int32_t _width, int32_t _height)
  {
    FDevice = gisDeviceDC;
    FDeviceDCCanvas = _canvas;
    printSize = {_width, _height};
  }
  // Points the viewer at a bitmap, as an off-screen viewer draws.
  void UseBitmap(TBitmap *_bitmap)
  {
    FDevice = gisDeviceBitmap;
    SetDeviceBitmap(_bitmap);
  }
  // Points the viewer at an image exported tile by tile.
  void UseTileTarget(IGIS_PaintTileTarget *_target)
  {
    FDevice = gisDeviceBigImage;
    FDeviceBigImage = _target;
  }
  void SetZoomDirectly(double _zoom) { FZoom = _zoom; }

  TBitmap Surface;
  int SurfaceShown = 0;
};

// A layer that fills a map rectangle with one colour, counts its paint steps and can fail or
// select what it drew.
class TColourTestLayer : public TTestLayer
{
public:
  TColourTestLayer(const QString &_name, const TGIS_Extent &_area, TColor _colour)
      : TTestLayer(_name, _area), Area(_area), Colour(_colour)
  {
  }

  void Paint() override
  {
    ++Painted;
    if (Log)
      Log->push_back(Name() + QStringLiteral(".Paint"));
    if (BeforePaint)
      BeforePaint();
    if (Failure)
      Failure();
    TGIS_GDI *canvas = Viewer()->Canvas();
    const TRect rect = Viewer()->MapToScreenRect(Area);
    canvas->Pen()->SetStyle(psClear);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Colour);
    canvas->Rectangle(rect.Left, rect.Top, rect.Right, rect.Bottom);
    if (Selected) {
      const TPoint square[] = {{rect.Left, rect.Top}, {rect.Right, rect.Top}, {rect.Right, rect.Bottom},
                               {rect.Left, rect.Bottom}};
      canvas->DrawSelectionPolygonEx(square, 0, 4, 1, true);
      canvas->BuildSelectionRegion(false);
      canvas->DeleteClipRgn();
    }
  }
  void PaintLabel() override
  {
    if (Log)
      Log->push_back(Name() + QStringLiteral(".PaintLabel"));
  }
  void PaintChart() override
  {
    if (Log)
      Log->push_back(Name() + QStringLiteral(".PaintChart"));
  }
  void Dormant() override { ++MadeDormant; }

  TGIS_Extent Area;
  TColor Colour;
  bool Selected = false;
  int Painted = 0;
  int MadeDormant = 0;
  std::function<void()> BeforePaint;
  std::function<void()> Failure;
  std::vector<QString> *Log = nullptr;
};

// An image written tile by tile, as an export writes its file; it records where tiles went.
class TImageTileTarget : public IGIS_PaintTileTarget
{
public:
  TImageTileTarget(int32_t _width, int32_t _height, int32_t _tileWidth, int32_t _tileHeight)
      : Image(_width, _height, QImage::Format_BGR888), TileW(_tileWidth), TileH(_tileHeight)
  {
    Image.fill(Qt::black);
  }

  int32_t Width() const override { return Image.width(); }
  int32_t Height() const override { return Image.height(); }
  int32_t TileWidth() const override { return TileW; }
  int32_t TileHeight() const override { return TileH; }
  void Write(int32_t _x, int32_t _y, TBitmap &_tile) override
  {
    Written.emplace_back(_x, _y);
    const QImage &tile = _tile.Image();
    for (int y = 0; y < tile.height() && _y + y < Image.height(); ++y)
      for (int x = 0; x < tile.width() && _x + x < Image.width(); ++x)
        Image.setPixel(_x + x, _y + y, tile.pixel(x, y));
  }

  QImage Image;
  int32_t TileW;
  int32_t TileH;
  std::vector<std::pair<int, int>> Written;
};

// Windows colours of the test layers.
inline constexpr TColor RedColour = 0x0000FF;
inline constexpr TColor BlueColour = 0xFF0000;
inline constexpr TColor GreenColour = 0x00FF00;
