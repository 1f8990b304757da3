#pragma once

#include <QImage>
#include <QList>

class TCanvas;

// A list of images of one size, drawn by index.
class TImageList
{
public:
  TImageList(int width, int height);

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int Count() const { return static_cast<int>(FImages.size()); }
  // Adds the image scaled to the list's size; returns its index.
  int Add(const QImage &image);
  const QImage &Image(int index) const { return FImages.at(index); }

  // The image at the point; a disabled one is drawn greyed. Nothing for an index outside the list.
  void Draw(TCanvas &canvas, int x, int y, int index, bool enabled = true) const;

private:
  int FWidth;
  int FHeight;
  QList<QImage> FImages;
};
