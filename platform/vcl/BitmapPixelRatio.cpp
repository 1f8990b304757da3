/*
 * Reads a bitmap's pixel ratio, or sets it by replacing the image while the logical size stays.
 */
#include "platform/vcl/BitmapPixelRatio.h"

#include "platform/vcl/Bitmap.h"

#include <cmath>

double BitmapPixelRatio(const TBitmap &_bitmap)
{
  const QImage &image = _bitmap.Image();
  return image.isNull() || !(image.devicePixelRatio() > 0) ? 1.0 : image.devicePixelRatio();
}

void SetBitmapPixelRatio(TBitmap &_bitmap, double _ratio)
{
  // Written as a negation so that NaN is turned away too.
  if (!(_ratio > 0) || _bitmap.Empty() || BitmapPixelRatio(_bitmap) == _ratio)
    return;
  QImage &image = _bitmap.ImageForWriting();
  // 100 by 50 at ratio 2 makes 200 by 100 pixels.
  QImage made(int(std::lround(_bitmap.Width() * _ratio)), int(std::lround(_bitmap.Height() * _ratio)), image.format());
  made.setDevicePixelRatio(_ratio);
  made.fill(Qt::white);
  image = made;
  _bitmap.SetModified(true);
}
