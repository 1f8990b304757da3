#pragma once
// A viewer painting on what the map control paints on: a 32-bit window image of the client size
// with its platform surface and canvas.

#include "gis/viewer/GisViewer.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/vcl/Canvas.h"

#include <QImage>

class TBenchWindowViewer : public TGIS_Viewer
{
public:
  TBenchWindowViewer(int AWidth, int AHeight)
      : image(AWidth, AHeight, QImage::Format_RGB32), surface(&image), canvas(&surface, 96)
  {
    image.fill(Qt::white);
  }
  ~TBenchWindowViewer() override
  {
    // The viewer's canvases draw on the surface: they go first.
    if (!uponDestroy) {
      uponDestroy = true;
      ReleaseAll();
    }
  }

  int32_t ControlClientWidth() const override { return image.width(); }
  int32_t ControlClientHeight() const override { return image.height(); }
  TCanvas *ControlCanvas() const override { return const_cast<TCanvas *>(&canvas); }
  // The window as painted so far.
  const QImage &Window()
  {
    surface.End();
    return image;
  }

private:
  QImage image;
  Gdi::TSurface surface;
  TCanvas canvas;
};
