/*
 * Stores images of one size as ARGB32 and paints them through a canvas.
 */
#include "platform/vcl/ImageList.h"

#include "platform/vcl/Canvas.h"
#include "platform/vcl/Graphic.h"

TImageList::TImageList(int width, int height) : FWidth(width), FHeight(height) {}

int TImageList::Add(const QImage &image)
{
  // Scaling ignores proportions: in a 16 by 16 list a 32 by 16 image loses half its width.
  FImages.append(image.size() == QSize(FWidth, FHeight)
                     ? image.convertToFormat(QImage::Format_ARGB32)
                     : image.scaled(FWidth, FHeight).convertToFormat(QImage::Format_ARGB32));
  return Count() - 1;
}

void TImageList::Draw(TCanvas &canvas, int x, int y, int index, bool enabled) const
{
  if (index < 0 || index >= Count())
    return;
  // A shared copy that detaches at the first scanLine, so greying leaves the stored image
  // coloured.
  QImage image = FImages.at(index);
  if (!enabled) {
    for (int row = 0; row < image.height(); ++row) {
      auto *line = reinterpret_cast<QRgb *>(image.scanLine(row));
      for (int column = 0; column < image.width(); ++column) {
        // Reading rows as QRgb relies on Add's ARGB32; pure red turns to grey 87.
        const int grey = qGray(line[column]);
        line[column] = qRgba(grey, grey, grey, qAlpha(line[column]));
      }
    }
  }
  canvas.StretchDraw({x, y, x + FWidth, y + FHeight}, TGraphic(image, gkPng));
}
