#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/vcl/Font.h"

#include <QSize>

#include <memory>
#include <mutex>

class QPainter;
class TGraphic;
namespace Gdi {
class TSurface;
}

// The platform's canvas: a device context with a font and a lock, drawing pictures. It draws
// through the device context, so the context's clip and world transform apply to its pictures.
class TCanvas
{
public:
  // A canvas on the surface (kept alive by the caller), with its own device context at the resolution.
  explicit TCanvas(Gdi::TSurface *surface, int dpi = 96);
  // A canvas on someone else's device context; its font takes the context's resolution.
  explicit TCanvas(HDC dc);
  // A canvas on a recording kept open by its owner (a picture of the given size).
  TCanvas(QPainter *recording, QSize size, int dpi = 96);
  ~TCanvas();
  TCanvas(const TCanvas &) = delete;
  TCanvas &operator=(const TCanvas &) = delete;

  HDC Handle() const { return FHandle; }
  TFont *Font() { return &FFont; }
  const TFont *Font() const { return &FFont; }

  // Guards the canvas against other threads drawing on it; calls nest on one thread.
  void Lock() { FLock.lock(); }
  void Unlock() { FLock.unlock(); }
  bool TryLock() { return FLock.try_lock(); }

  // The picture at its own size, its left-top corner at the point.
  void Draw(int x, int y, const TGraphic &graphic);
  // The picture stretched into the rectangle (right and bottom exclusive).
  void StretchDraw(const TRect &rect, const TGraphic &graphic);
  // The source canvas's rectangle stretched into this canvas's rectangle, a plain copy.
  void CopyRect(const TRect &dest, TCanvas &source, const TRect &src);

private:
  std::unique_ptr<Gdi::TSurface> FOwnSurface;
  HDC FHandle = nullptr;
  bool FOwnsHandle = false;
  TFont FFont;
  std::recursive_mutex FLock;
};
