/*
 * Turns platform colours into Qt ones and paints pictures onto a bitmap filled with a transparent
 * key colour.
 */
#include "gis/render/GisCanvasShared.h"

#include "gis/core/GisColors.h"
#include "platform/vcl/Bitmap.h"

#include <QImage>
#include <QPainter>

QColor GisQtColorOf(TColor color)
{
  const TColor rgb = ColorToRGB(color);
  // Red sits in the lowest byte, so 0x0000FF comes out as pure red.
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

std::unique_ptr<TBitmap> GisKeyedScratch(const TGraphic &graphic, TColor key)
{
  auto scratch = std::make_unique<TBitmap>(graphic.Width(), graphic.Height(), pfDevice);
  QImage &image = scratch->ImageForWriting();
  image.fill(GisQtColorOf(key));
  {
    QPainter painter(&image);
    graphic.Draw(painter, image.rect());
  }
  scratch->SetTransparentColor(key);
  scratch->SetTransparent(true);
  return scratch;
}
