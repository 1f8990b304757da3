#pragma once

#include <QRect>
#include <QSize>

#include <cstdint>
#include <memory>

class QImage;
class QPainter;
class QPaintDevice;

namespace Gdi {

// One drawing target and its one painter, shared by every device context and graphics drawing on
// it. The painter is begun on the first draw and ended before anyone touches the pixels directly,
// resizes or copies the image: a QImage changed under an active painter may detach and lose what
// was drawn. A surface may instead wrap a painter someone else keeps open (a picture being
// recorded); that painter is never ended here.
class TSurface
{
public:
  // Draws on the image, which the caller keeps alive as long as the surface.
  explicit TSurface(QImage *image);
  // Draws through a painter kept open by its owner; size is what the recording covers.
  TSurface(QPainter *external, QSize size);
  ~TSurface();
  TSurface(const TSurface &) = delete;
  TSurface &operator=(const TSurface &) = delete;

  // The painter, begun when needed; nullptr when there is nothing to draw on (an empty image).
  QPainter *Painter();
  // Ends an own painter so that the image may be read, written, copied or resized.
  void End();
  bool Active() const;

  // The image, or nullptr for a recording surface. Reading pixels through it requires End() first.
  QImage *Image() const { return FImage; }
  bool IsRecording() const { return FExternal != nullptr; }
  // The size in the logical pixels everyone draws in. An image made for a screen with a device-pixel
  // ratio above 1 holds more physical pixels than that; its painter scales by the ratio itself.
  QSize Size() const;
  // Physical pixels per logical one: the image's device-pixel ratio, 1 for a recording.
  double DevicePixelRatio() const;
  // A rectangle in logical pixels as the image's physical pixels (itself at a ratio of 1).
  QRect PhysicalRect(const QRect &logical) const;

  // Who set the painter's state last and at which of its own state serials, so that a device
  // context drawing twice in a row does not set the same state again.
  const void *StateOwner = nullptr;
  std::uint64_t StateSerial = 0;
  // The device context whose pen, brush, raster mode and background the painter holds, so that
  // shapes drawn one after another with the same ones do not build and set them again. Whoever
  // sets any of them another way clears it.
  const void *PaintOwner = nullptr;

private:
  QImage *FImage = nullptr;
  std::unique_ptr<QPainter> FPainter;
  QPainter *FExternal = nullptr;
  QSize FRecordingSize;
};

} // namespace Gdi
