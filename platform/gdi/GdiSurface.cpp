#include "platform/gdi/GdiSurface.h"

#include <QImage>
#include <QPainter>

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
  StateOwner = nullptr;
  return FPainter.get();
}

void TSurface::End()
{
  if (FPainter && FPainter->isActive())
    FPainter->end();
  StateOwner = nullptr;
}

bool TSurface::Active() const
{
  return FExternal ? FExternal->isActive() : FPainter && FPainter->isActive();
}

QSize TSurface::Size() const
{
  if (FExternal)
    return FRecordingSize;
  return FImage ? FImage->size() : QSize();
}

} // namespace Gdi
