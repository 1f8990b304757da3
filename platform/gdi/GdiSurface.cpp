/*
 * Hands out one painter for an image, begun on demand, or passes on a painter that someone else
 * keeps open. End closes only the painter made here, and the next Painter call begins it again on
 * the same image. Sizes are answered in logical pixels, and PhysicalRect converts back to the
 * image's own.
 */
#include "platform/gdi/GdiSurface.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace Gdi {

TSurface::TSurface(QImage *image) : FImage(image) {}

TSurface::TSurface(QPainter *external, QSize size) : FExternal(external), FRecordingSize(size) {}

TSurface::~TSurface()
{
  End();
}

QPainter *TSurface::Painter()
{
  if (FExternal)
    return FExternal->isActive() ? FExternal : nullptr;
  if (FPainter && FPainter->isActive())
    return FPainter.get();
  if (!FImage || FImage->isNull())
    return nullptr;
  if (!FPainter)
    FPainter = std::make_unique<QPainter>();
  if (!FPainter->begin(FImage))
    return nullptr;
  // A freshly begun painter has default state, so whatever a context believes it set earlier no
  // longer holds.
  StateOwner = nullptr;
  PaintOwner = nullptr;
  return FPainter.get();
}

void TSurface::End()
{
  if (FPainter && FPainter->isActive())
    FPainter->end();
  StateOwner = nullptr;
  PaintOwner = nullptr;
}

bool TSurface::Active() const
{
  return FExternal ? FExternal->isActive() : FPainter && FPainter->isActive();
}

QSize TSurface::Size() const
{
  if (FExternal)
    return FRecordingSize;
  if (!FImage)
    return {};
  const double ratio = DevicePixelRatio();
  if (ratio == 1.0)
    return FImage->size();
  return {static_cast<int>(std::lround(FImage->width() / ratio)), static_cast<int>(std::lround(FImage->height() / ratio))};
}

double TSurface::DevicePixelRatio() const
{
  return FImage && !FExternal && FImage->devicePixelRatio() > 0 ? FImage->devicePixelRatio() : 1.0;
}

QRect TSurface::PhysicalRect(const QRect &logical) const
{
  const double ratio = DevicePixelRatio();
  if (ratio == 1.0)
    return logical;
  // Both edges are rounded, so that neighbouring rectangles stay neighbours at a fractional ratio.
  const auto scaled = [ratio](int value) { return static_cast<int>(std::lround(value * ratio)); };
  // At a ratio of 1.5, the one-pixel columns at 0 and 1 become 0 to 2 and 2 to 3: widths 2 and 1,
  // with no gap or overlap.
  const int left = scaled(logical.left());
  const int top = scaled(logical.top());
  return {left, top, scaled(logical.left() + logical.width()) - left, scaled(logical.top() + logical.height()) - top};
}

} // namespace Gdi
