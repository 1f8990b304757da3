#pragma once

#include <QByteArray>
#include <QImage>

class QIODevice;
class QLabel;

// Image controls are labels showing a pixmap.

// True when the control is absent or shows no picture.
bool IsImageEmpty(const QLabel *image);

// Fills the target control with the source control's picture repeated from the top left, a
// copy every source-control width across and every source-control height down, sized to the
// target control. Exception "Invalid image" when a control is absent, the source has no picture
// or the source control has no size (the steps would not advance).
void TileImage(const QLabel *source, QLabel *target);

// A decoded picture that remembers the container format it came in (such as "png" or "jpeg"),
// so that it can be encoded the same way, or in another format that is set.
class TvoxWICImage
{
public:
  // Decodes the stream from its position; false (the picture emptied) when it is no picture.
  bool LoadFromStream(QIODevice &stream);

  const QImage &Image() const { return FImage; }
  void SetImage(const QImage &image) { FImage = image; }
  QByteArray ImageFormat() const { return FImageFormat; }
  void SetImageFormat(const QByteArray &format) { FImageFormat = format; }
  bool Empty() const { return FImage.isNull(); }

  // Encodes the picture in its image format and writes the whole encoding to the stream at its
  // current position. Exception with the encoder's reason when the picture cannot be encoded.
  void FixedSaveToStream(QIODevice &stream) const;

private:
  QImage FImage;
  QByteArray FImageFormat;
};
