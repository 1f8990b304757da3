#pragma once

#include "gis/render/GisGdi32.h"
#include "platform/vcl/Bitmap.h"

#include <QColor>
#include <QImage>

#include <memory>

// A GDI canvas on a 24-bit bitmap of the given size, filled with one colour first.
struct CanvasOnBitmap
{
  explicit CanvasOnBitmap(int width = 40, int height = 40, QColor fill = Qt::white)
      : Bitmap(width, height, pf24bit)
  {
    Bitmap.ImageForWriting().fill(fill);
    Canvas = std::make_unique<TGIS_GDI32>(&Bitmap);
  }

  const QImage &Image() const { return Bitmap.Image(); }

  TBitmap Bitmap;
  std::unique_ptr<TGIS_GDI32> Canvas;
};
