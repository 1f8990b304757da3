#pragma once

#include "platform/rtl/Object.h"

#include <QImage>

#include <memory>

class QPainter;
class QPicture;
class QRect;

// What kind of picture a graphic holds; the canvases treat them differently.
enum TGraphicKind { gkBitmap, gkPng, gkIcon, gkMetafile };

// A picture: a raster image or a vector recording (a QPicture), drawn stretched into a rectangle.
// A raster picture draws with its alpha channel; bitmaps add keying (TBitmap).
class TGraphic : public TObject
{
public:
  TGraphic();
  TGraphic(const QImage &image, TGraphicKind kind);
  explicit TGraphic(const QPicture &picture);
  ~TGraphic() override;

  TGraphicKind Kind() const { return FKind; }
  bool IsMetafile() const { return FKind == gkMetafile; }
  virtual int Width() const;
  virtual int Height() const;
  bool Empty() const { return Width() <= 0 || Height() <= 0; }
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool value) { FTransparent = value; }

  // The raster image (null for a recording).
  virtual const QImage &Image() const { return FImage; }
  // The recording, or nullptr.
  const QPicture *Picture() const { return FPicture.get(); }

  // Draws the picture scaled into the target rectangle (exclusive of its right and bottom edges
  // in the platform's sense: a target of w by h pixels), without smoothing.
  virtual void Draw(QPainter &painter, const QRect &target) const;

protected:
  QImage FImage;
  TGraphicKind FKind = gkBitmap;

private:
  std::unique_ptr<QPicture> FPicture;
  bool FTransparent = false;
};
