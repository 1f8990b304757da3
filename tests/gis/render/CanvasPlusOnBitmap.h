#pragma once

#include "gis/render/GisGdiPlus.h"
#include "platform/vcl/Bitmap.h"

#include <QColor>
#include <QImage>

#include <memory>

// An antialiased canvas on a 24-bit bitmap of the given size, filled with one colour first, with
// its graphics made (AssignCanvas).
struct CanvasPlusOnBitmap
{
  explicit CanvasPlusOnBitmap(int width = 40, int height = 40, QColor fill = Qt::white)
      : Bitmap(width, height, pf24bit)
  {
    Bitmap.ImageForWriting().fill(fill);
    Canvas = std::make_unique<TGIS_GDIPlus>(&Bitmap);
    Canvas->AssignCanvas();
  }
  ~CanvasPlusOnBitmap() { Canvas.reset(); }

  const QImage &Image()
  {
    Canvas->ReleaseHandles();
    return Bitmap.Image();
  }

  TBitmap Bitmap;
  std::unique_ptr<TGIS_GDIPlus> Canvas;
};
