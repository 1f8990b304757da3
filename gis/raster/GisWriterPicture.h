#pragma once

#include <QImage>

#include <cstdint>

class TBitmap;

// The whole picture of an image writer that encodes its file at the end (PNG, JPEG): 24 bits a
// pixel, white until pieces arrive; each piece lands at its position, cut to the picture, and a
// later piece replaces what an earlier one put under it.
class TGIS_WriterPicture
{
public:
  // Raises GIS_RS_ERR_BADPARAM when the memory for the picture cannot be had.
  void Allocate(int32_t _width, int32_t _height);
  void Put(int32_t _x, int32_t _y, TBitmap &_piece);
  void Put(int32_t _x, int32_t _y, const QImage &_piece);
  const QImage &Image() const { return FImage; }
  void Release() { FImage = QImage(); }

private:
  QImage FImage;
};
