#include "gis/render/GisGdi32.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/render/GisGdiPixelRatio.h"
#include "platform/gdi/GdiBits.h"
#include "platform/gdi/GdiDeviceContext.h"
#include "platform/gdi/GdiDraw.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/BitmapPixelRatio.h"
#include "platform/vcl/Canvas.h"

#include <algorithm>
#include <array>

// The off-screen devices of the viewer: the transparent device of a semi-transparent layer, the
// cache overlay of labels and charts, the ghost device and the copy cache; and the rubber bands.
// Black is the nothing-drawn value of the transparent and cache devices.

namespace {

TGIS_GDI32 *Gdi32(TGIS_GDI *device)
{
  return dynamic_cast<TGIS_GDI32 *>(device);
}

// The bytes a pixel takes in the image: 4 for the 32-bit surfaces, 3 for 24-bit bitmaps. Both keep
// blue, green and red in the first three.
int PixelStep(const QImage &image)
{
  return image.depth() / 8;
}

// A byte table of factor percent of each value.
std::array<int, 256> PercentTable(int factor)
{
  std::array<int, 256> table{};
  for (int i = 0; i < 256; ++i)
    table[static_cast<std::size_t>(i)] = factor * i / 100;
  return table;
}

std::uint8_t ClampByte(int value)
{
  return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

bool IsBlack(const std::uint8_t *pixel)
{
  return pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0;
}

} // namespace

// Takes the target device's bitmap format, size and font resolution, and fills the clip rectangle black.
void TGIS_GDI32::TakeOverDeviceFormat(TGIS_GDI *device)
{
  TBitmap *target = device ? device->GetBitmap() : nullptr;
  if (target && FBitmap) {
    FBitmap->SetHandleType(target->HandleType());
    FBitmap->SetPixelFormat(target->PixelFormat() == pf32bit ? pf32bit : pfDevice);
    FBitmap->SetSize(target->Width(), target->Height());
    SetBitmapPixelRatio(*FBitmap, BitmapPixelRatio(*target));
  }
  if (device)
    FFont->SetPixelsPerInch(device->Font()->PixelsPerInch());
  HBRUSH black = Gdi::CreateSolidBrush(0);
  Gdi::FillRect(Handle(), ClipRect(), black);
  Gdi::DeleteObject(black);
}

// Transparent device ------------------------------------------------------------------------------

void TGIS_GDI32::LockTransparent(TGIS_GDI *device, int newFactorA, int newFactorB, TColor /*color*/)
{
  // Factors beyond 0 to 100 would wrap bytes into wrong colours.
  factorA = std::clamp(newFactorA, 0, 100);
  factorB = std::clamp(newFactorB, 0, 100);
  Lock();
  TakeOverDeviceFormat(device);
  Unlock();
  if (TGIS_GDI32 *source = Gdi32(device)) {
    std::swap(FRgnSelectionFull, source->FRgnSelectionFull);
    std::swap(FRgnSelectionInside, source->FRgnSelectionInside);
  }
}

void TGIS_GDI32::UnlockTransparent(TGIS_GDI *device)
{
  TBitmap *target = device ? device->GetBitmap() : nullptr;
  if (target && FBitmap && !target->Empty() && !FBitmap->Empty()) {
    const QImage &layer = FBitmap->Image();
    QImage &pixels = target->ImageForWriting();
    const int rows = std::min(layer.height(), pixels.height());
    const int columns = std::min(layer.width(), pixels.width());
    const int layerStep = PixelStep(layer);
    const int deviceStep = PixelStep(pixels);
    const std::array<int, 256> t = PercentTable(factorA);
    const std::array<int, 256> u = PercentTable(factorB);
    for (int row = 0; row < rows; ++row) {
      const std::uint8_t *from = layer.constScanLine(row);
      std::uint8_t *to = pixels.scanLine(row);
      for (int column = 0; column < columns; ++column, from += layerStep, to += deviceStep) {
        if (IsBlack(from))
          continue;
        for (int channel = 0; channel < 3; ++channel) {
          const int d = to[channel];
          const int l = from[channel];
          to[channel] = factorB == 0 ? ClampByte(d + t[l] - t[d]) : ClampByte(t[d] + u[l]);
        }
      }
    }
    target->SetModified(true);
  }
  if (TGIS_GDI32 *source = Gdi32(device)) {
    std::swap(FRgnSelectionFull, source->FRgnSelectionFull);
    std::swap(FRgnSelectionInside, source->FRgnSelectionInside);
  }
}

// Cache overlay -----------------------------------------------------------------------------------

void TGIS_GDI32::PrepareCache(TGIS_GDI * /*device*/)
{
  if (cache_prepared > 0) {
    ++cache_prepared;
    return;
  }
  // The cache takes the device's size and is cleared when a layer first draws into it: most
  // drawings have no labels or charts, and a cache as large as the map, made and cleared on every
  // drawing, cost more than drawing a picture layer on it. Unmodified, it is not composed.
  if (FBitmap)
    FBitmap->SetModified(false);
  cache_prepared = 1;
}

void TGIS_GDI32::LockCache(TGIS_GDI *device)
{
  if (!FBitmap)
    return;
  if (cache_prepared > 0 && !FBitmap->Modified()) {
    Lock();
    TakeOverDeviceFormat(device);
    Unlock();
  }
  FBitmap->SetModified(true);
}

void TGIS_GDI32::PostCache(TGIS_GDI *device)
{
  if (cache_prepared > 1) {
    --cache_prepared;
    return;
  }
  if (cache_prepared == 0)
    return;
  cache_prepared = 0;
  TBitmap *target = device ? device->GetBitmap() : nullptr;
  if (!FBitmap || !FBitmap->Modified() || !target || target->Empty() || FBitmap->Empty())
    return;
  const QImage &overlay = FBitmap->Image();
  QImage &pixels = target->ImageForWriting();
  const int rows = std::min(overlay.height(), pixels.height());
  const int columns = std::min(overlay.width(), pixels.width());
  const int overlayStep = PixelStep(overlay);
  const int deviceStep = PixelStep(pixels);
  for (int row = 0; row < rows; ++row) {
    const std::uint8_t *from = overlay.constScanLine(row);
    std::uint8_t *to = pixels.scanLine(row);
    for (int column = 0; column < columns; ++column, from += overlayStep, to += deviceStep)
      if (!IsBlack(from))
        std::copy_n(from, 3, to);
  }
  target->SetModified(true);
}

void TGIS_GDI32::DrawCache(const TRect &dest, TGIS_GDI *canvas, const TRect &src, bool always, TColor background)
{
  TBitmap *source = canvas ? canvas->GetBitmap() : nullptr;
  if (!source || source->Empty() || !canvas->Canvas())
    return;
  if (!always) {
    const QImage &pixels = source->Image();
    const TColor rgb = ColorToRGB(background);
    const QRgb wanted = qRgb(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF) & 0xFFFFFF;
    bool onlyBackground = true;
    for (int row = 0; row < pixels.height() && onlyBackground; ++row)
      for (int column = 0; column < pixels.width(); ++column)
        if ((pixels.pixel(column, row) & 0xFFFFFF) != wanted) {
          onlyBackground = false;
          break;
        }
    if (onlyBackground)
      return;
  }
  Gdi::StretchBlt(Handle(), dest.Left, dest.Top, dest.Right - dest.Left, dest.Bottom - dest.Top,
                  canvas->Canvas()->Handle(), src.Left, src.Top, src.Right - src.Left, src.Bottom - src.Top, SRCCOPY);
}

// Ghost device and copy cache ---------------------------------------------------------------------

bool TGIS_GDI32::PrepareGhostDevice(TGIS_GDI *window, int clientWidth, int clientHeight, const TGIS_Extent &oldExtent,
                                    const TGIS_Extent &extent)
{
  if (!FBitmap)
    return false;
  // The cache holds the window's physical pixels, so that it is shown sharp on a high-density
  // screen rather than stretched.
  const double ratio = GisCanvasPixelRatio(window);
  if (FBitmap->PixelFormat() == pfDevice && FBitmap->Width() == clientWidth && FBitmap->Height() == clientHeight &&
      BitmapPixelRatio(*FBitmap) == ratio && GisIsSameExtent(oldExtent, extent))
    return false;
  Lock();
  FBitmap->SetPixelFormat(pfDevice);
  FBitmap->SetSize(clientWidth, clientHeight);
  SetBitmapPixelRatio(*FBitmap, ratio);
  Unlock();
  return true;
}

void TGIS_GDI32::CleanGhostDevice() {}

void TGIS_GDI32::SetGhostFormat(int width, int height)
{
  if (!FBitmap)
    return;
  FBitmap->SetPixelFormat(pfDevice);
  if (width != 0 && height != 0 && (FBitmap->Width() != width || FBitmap->Height() != height))
    FBitmap->SetSize(width, height);
}

void TGIS_GDI32::InitCopyCache()
{
  if (!FBitmap)
    return;
  FBitmapCache = std::make_unique<TBitmap>();
  FBitmapCache->Assign(*FBitmap);
}

void TGIS_GDI32::AssignCopyCache(bool assign)
{
  if (assign && FBitmapCache && FBitmap)
    FBitmap->Assign(*FBitmapCache);
  FBitmapCache.reset();
}

// Rubber bands ------------------------------------------------------------------------------------

namespace {

// Draws with not-xor and a clear brush, so that drawing twice erases; pen mode and brush style
// come back afterwards.
template <typename Draw>
void RubberBand(TGIS_Pen *pen, TGIS_Brush *brush, Draw draw)
{
  const TPenMode mode = pen->Mode();
  const TBrushStyle style = brush->Style();
  pen->SetMode(pmNotXor);
  brush->SetStyle(bsClear);
  draw();
  pen->SetMode(mode);
  brush->SetStyle(style);
}

} // namespace

void TGIS_GDI32::DrawRectangleFrame(int x1, int y1, int x2, int y2)
{
  RubberBand(FPen.get(), FBrush.get(), [&] { RectangleInclusive(x1, y1, x2, y2); });
}

void TGIS_GDI32::DrawEllipseFrame(int x1, int y1, int x2, int y2)
{
  RubberBand(FPen.get(), FBrush.get(), [&] {
    HDC dc = Handle();
    FPen->SelectPen(dc);
    FBrush->SelectBrush(dc);
    Gdi::Ellipse(dc, x1, y1, x2, y2);
  });
}

void TGIS_GDI32::DrawLineFrame(int x1, int y1, int x2, int y2)
{
  RubberBand(FPen.get(), FBrush.get(), [&] {
    HDC dc = Handle();
    FPen->SelectPen(dc);
    Gdi::MoveToEx(dc, x1, y1, nullptr);
    Gdi::LineTo(dc, x2, y2);
  });
}

void TGIS_GDI32::StartZooming()
{
  FBrush->SetColor(clBlack);
  FPen->SetWidth(2);
  FPen->SetStyle(psDash);
}

void TGIS_GDI32::DrawZoomingFrame(HWND, int x1, int y1, int x2, int y2)
{
  const TPenMode mode = FPen->Mode();
  FPen->SetColor(FZoomingColor);
  FPen->SetMode(pmNotXor);
  FBrush->SetColor(clRed);
  HDC dc = Handle();
  FPen->SelectPenEx(dc);
  const int previous = Gdi::SetBkMode(dc, TRANSPARENT);
  Gdi::MoveToEx(dc, x1, y1, nullptr);
  Gdi::LineTo(dc, x1, y2);
  Gdi::LineTo(dc, x2, y2);
  Gdi::LineTo(dc, x2, y1);
  Gdi::LineTo(dc, x1, y1);
  Gdi::SetBkMode(dc, previous);
  FPen->SetMode(mode);
}

void TGIS_GDI32::DrawZoomingLine(HWND, int x1, int y1, int x2, int y2)
{
  const TPenMode mode = FPen->Mode();
  FBrush->SetColor(clBlack);
  FPen->SetWidth(1);
  FPen->SetStyle(psDot);
  FPen->SetColor(FZoomingColor);
  FPen->SetMode(pmNotXor);
  HDC dc = Handle();
  FPen->SelectPen(dc);
  const int previous = Gdi::SetBkMode(dc, TRANSPARENT);
  Gdi::MoveToEx(dc, x1, y1, nullptr);
  Gdi::LineTo(dc, x2, y2);
  Gdi::SetBkMode(dc, previous);
  FPen->SetMode(mode);
}
