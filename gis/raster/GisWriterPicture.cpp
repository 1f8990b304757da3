/*
 * Holds the output picture as one RGB image and paints each arriving piece into it.
 */
#include "gis/raster/GisWriterPicture.h"

#include "gis/raster/GisFilePixel.h"
#include "platform/vcl/Bitmap.h"

#include <QPainter>

void TGIS_WriterPicture::Allocate(int32_t _width, int32_t _height)
{
  FImage = QImage(_width, _height, QImage::Format_RGB888);
  // An empty size is no error: the image stays null and Put ignores pieces.
  if (FImage.isNull() && _width > 0 && _height > 0)
    GisRaiseBadWriterParam(QStringLiteral("size"));
  FImage.fill(Qt::white);
}

void TGIS_WriterPicture::Put(int32_t _x, int32_t _y, TBitmap &_piece) { Put(_x, _y, _piece.Image()); }

void TGIS_WriterPicture::Put(int32_t _x, int32_t _y, const QImage &_piece)
{
  if (FImage.isNull() || _piece.isNull())
    return;
  QPainter painter(&FImage);
  // Copies pixels instead of blending them with those below.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(_x, _y, _piece);
}
