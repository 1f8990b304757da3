/*
 * Points the canvas's graphics at an off-screen target and later copies the result to another
 * device. The target is either a recording in FMetafile or an alpha bitmap in FBitmapNative, and
 * the closing call tells from FMetafile which one to finish. The calls come in pairs:
 * LockTransparent with UnlockTransparent, PrepareCache with PostCache, PrepareGhostDevice with
 * CleanGhostDevice, and InitCopyCache with AssignCopyCache. Throughout, a graphics is dropped
 * before its target is played, copied or resized, and the saved clips are renewed or cleared along
 * with it.
 */
#include "gis/render/GisGdiPlus.h"

#include "gis/render/GisGdiPixelRatio.h"
#include "gis/render/GisGdipGraphics.h"
#include "platform/gdi/GdiBits.h"
#include "platform/gdi/GdiDeviceContext.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/BitmapPixelRatio.h"
#include "platform/vcl/Canvas.h"

#include <QImage>

#include <cmath>

// The off-screen devices of the viewer on the antialiased canvas: semi-transparent layers drawn
// into an alpha bitmap (or recorded, when opaque) and composited once; label and chart caches
// recorded and played back once; the ghost device and the copy cache.

namespace {

// Gives null for a null device and for a canvas of another back end, so callers test the result
// before using it.
TGIS_GDIPlus *Plus(TGIS_GDI *device)
{
  return dynamic_cast<TGIS_GDIPlus *>(device);
}

} // namespace

// Recordings --------------------------------------------------------------------------------------

void TGIS_GDIPlus::StartRecording(TCanvas *canvas, int width, int height)
{
  // The borrowed handle belongs to the old graphics and must go back first. That graphics goes
  // next, since it may still be writing to the recording replaced below.
  ReleaseHandles();
  FGraphics.reset();
  FMetafile = std::make_unique<TGIS_GdipMetafile>(canvas ? canvas->Handle() : nullptr, TRect{0, 0, width, height},
                                                  GdiPlus::MetafileFrameUnitPixel, GdiPlus::MetafileTypeEmfPlusOnly);
  FGraphics = std::make_unique<TGIS_GdipGraphics>(FMetafile.get());
  FGraphics->SetSmoothingMode(GdiPlus::SmoothingModeAntiAlias);
  FGraphics->SetTextRenderingHint(gisGdipTextRenderingHintClearTypeGridFit);
  FGraphics->SetClip(TRect{0, 0, width, height}, gisGdipCombineModeReplace);
  FClip = std::make_unique<TGIS_GdipRegion>(TRect{0, 0, width, height});
  FRegionClip.reset();
}

void TGIS_GDIPlus::PlayRecording(TCanvas *canvas)
{
  ReleaseHandles();
  // Destroying the graphics ends the recording; a metafile cannot be played while one is still
  // recording into it.
  FGraphics.reset();
  FClip.reset();
  FRegionClip.reset();
  if (FMetafile && canvas) {
    TGIS_GdipGraphics target(canvas->Handle());
    target.SetSmoothingMode(GdiPlus::SmoothingModeAntiAlias);
    target.DrawImage(FMetafile.get(), 0, 0);
  }
  // Dropped even when there was no canvas to play on, so a recording is never played a second
  // time.
  FMetafile.reset();
}

// Transparent device ------------------------------------------------------------------------------

void TGIS_GDIPlus::LockTransparent(TGIS_GDI *device, int newFactorA, int /*factorB*/, TColor color)
{
  // Clamping brings 130 down to 100, and exactly 100 selects the recording below; lower values
  // need the bitmap, whose alpha can be scaled as a whole.
  factorA = std::clamp(newFactorA, 0, 100);
  FSourceTransparency = factorA;
  FTransparencyColor = color;
  FCanvas = device ? device->Canvas() : nullptr;
  TBitmap *target = device ? device->GetBitmap() : nullptr;
  const int width = target ? target->Width() : 0;
  const int height = target ? target->Height() : 0;
  // Has to follow the change of FCanvas, because Lock and Unlock act on whatever canvas that
  // points to.
  Lock();
  if (factorA == 100) {
    StartRecording(FCanvas, width, height);
  } else {
    const int dpi = FCanvas ? FCanvas->Font()->PixelsPerInch() : 96;
    // The layer's own bitmap holds the target's physical pixels, so that a high-density map is
    // not composited from a stretched half-resolution picture.
    const double ratio = target ? BitmapPixelRatio(*target) : 1.0;
    FTransparentSize = TPoint{std::max(width, 1), std::max(height, 1)};
    // A logical width of 301 at ratio 1.5 becomes 452 physical pixels. The lower limit of 1 keeps
    // the bitmap from being empty when there is no target or its size is zero.
    FBitmapNative = std::make_unique<TGIS_GdipBitmap>(std::max(1, int(std::lround(FTransparentSize.X * ratio))),
                                                      std::max(1, int(std::lround(FTransparentSize.Y * ratio))));
    FBitmapNative->SetResolution(dpi);
    FBitmapNative->SetDevicePixelRatio(ratio);
    FFont->SetPixelsPerInch(dpi);
    ReleaseHandles();
    FGraphics = std::make_unique<TGIS_GdipGraphics>(FBitmapNative.get());
    TGIS_GDIPlus *source = Plus(device);
    // The layer takes over the target's current smoothing and text settings, so that its shapes
    // look like those drawn directly.
    if (source && source->FGraphics) {
      FGraphics->SetSmoothingMode(source->FGraphics->SmoothingMode());
      FGraphics->SetTextRenderingHint(source->FGraphics->TextRenderingHint());
    } else {
      FGraphics->SetSmoothingMode(GdiPlus::SmoothingModeAntiAlias);
      FGraphics->SetTextRenderingHint(gisGdipTextRenderingHintClearTypeGridFit);
    }
    FGraphics->SetClip(TRect{0, 0, width, height}, gisGdipCombineModeReplace);
    FClip = std::make_unique<TGIS_GdipRegion>(TRect{0, 0, width, height});
  FRegionClip.reset();
    FGraphics->SetPageUnit(gisGdipUnitPixel);
  }
  Unlock();
  if (TGIS_GDIPlus *source = Plus(device))
    TakeOverSelection(source);
}

void TGIS_GDIPlus::UnlockTransparent(TGIS_GDI *device)
{
  if (FMetafile) {
    PlayRecording(FCanvas);
  } else {
    ReleaseHandles();
    FGraphics.reset();
    FClip.reset();
  FRegionClip.reset();
    if (FBitmapNative && FCanvas) {
      TGIS_GdipGraphics target(FCanvas->Handle());
      const TRect whole = {0, 0, FTransparentSize.X, FTransparentSize.Y};
      if (factorA >= 100) {
        target.DrawImage(FBitmapNative.get(), 0, 0);
      } else {
        // An identity matrix with only the alpha entry reduced: a factorA of 40 gives 0.4, so a
        // pixel with alpha 200 is composited with 80 and its colour is kept.
        TGIS_GdipColorMatrix matrix = {};
        for (int i = 0; i < 5; ++i)
          matrix.m[i][i] = 1.0f;
        matrix.m[3][3] = static_cast<float>(factorA) / 100.0f;
        TGIS_GdipImageAttributes attributes;
        attributes.SetColorMatrix(matrix, gisGdipColorMatrixFlagsDefault, gisGdipColorAdjustTypeBitmap);
        target.DrawImage(FBitmapNative.get(), whole, 0, 0, FBitmapNative->Width(), FBitmapNative->Height(),
                         gisGdipUnitPixel, &attributes);
      }
    }
    FBitmapNative.reset();
  }
  if (TGIS_GDIPlus *source = Plus(device))
    TakeOverSelection(source);
  // The canvas was borrowed from the device in LockTransparent, so the pointer is not kept beyond
  // the pair.
  FCanvas = nullptr;
}

// Cache overlay -----------------------------------------------------------------------------------

void TGIS_GDIPlus::PrepareCache(TGIS_GDI *device)
{
  // Nested calls are counted and only the outermost starts a recording. Two calls here and two to
  // PostCache take the count through 1, 2, 1, 0, and playback happens at 0.
  if (cache_prepared++ > 0)
    return;
  TBitmap *target = device ? device->GetBitmap() : nullptr;
  Lock();
  StartRecording(device ? device->Canvas() : nullptr, target ? target->Width() : 0, target ? target->Height() : 0);
  Unlock();
}

void TGIS_GDIPlus::PostCache(TGIS_GDI *device)
{
  // A PostCache without a matching PrepareCache is ignored, which keeps the count from going
  // negative.
  if (cache_prepared == 0)
    return;
  if (--cache_prepared > 0)
    return;
  PlayRecording(device ? device->Canvas() : nullptr);
}

void TGIS_GDIPlus::LockCache(TGIS_GDI *device)
{
  if (!device)
    return;
  // Text for the cache is then sized with the resolution and adjust factor of the device that will
  // show it.
  FFont->SetPixelsPerInch(device->Font()->PixelsPerInch());
  FAdjustFactor = device->AdjustFactor();
}

void TGIS_GDIPlus::DrawCache(const TRect &dest, TGIS_GDI *canvas, const TRect &src, bool always, TColor background)
{
  // The copy runs from the given canvas to this one; a source of another back end draws nothing.
  if (TGIS_GDIPlus *source = Plus(canvas))
    source->CopyRectangle(dest, FCanvas, src, background, always);
}

void TGIS_GDIPlus::CopyRectangle(const TRect &dest, TCanvas *canvas, const TRect &src, TColor color, bool free)
{
  if (!canvas || !FCanvas || !FBitmap)
    return;
  // Releases the graphics whoever made it, before the bitmap's pixels are read. When free is false
  // a new one is assigned at the end; when it is true the device stays without a graphics.
  ReleaseCanvas(true);
  bool copy = true;
  if (!free) {
    const QImage &pixels = FBitmap->Image();
    const TColor rgb = ColorToRGB(color);
    // TColor keeps red in its low byte and QRgb in its third, so 0x0000FF turns into 0xFF0000. The
    // mask removes the alpha that qRgb adds, as the comparison below does for the pixels.
    const QRgb wanted = qRgb(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF) & 0xFFFFFF;
    copy = false;
    // The break leaves just the inner loop; the test of copy in this condition stops the outer one
    // at the first differing pixel.
    for (int row = 0; row < pixels.height() && !copy; ++row)
      for (int column = 0; column < pixels.width(); ++column)
        if ((pixels.pixel(column, row) & 0xFFFFFF) != wanted) {
          copy = true;
          break;
        }
  }
  if (copy)
    canvas->CopyRect(dest, *FCanvas, src);
  if (!free) {
    Lock();
    AssignCanvas();
    Unlock();
  }
}

// Ghost device, bitmaps and copy cache ------------------------------------------------------------

bool TGIS_GDIPlus::PrepareGhostDevice(TGIS_GDI *window, int clientWidth, int clientHeight,
                                      const TGIS_Extent &oldExtent, const TGIS_Extent &extent)
{
  // Any copy made by InitCopyCache shows the previous drawing, so it goes even if the bitmap
  // itself can be kept.
  FBitmapCache.reset();
  if (!FBitmap)
    return false;
  // The cache holds the window's physical pixels (see the plain canvas).
  const double ratio = GisCanvasPixelRatio(window);
  // The old picture is kept, and false returned, only if size, pixel ratio and all four extent
  // edges match exactly. The slightest pan or zoom, or a move to a screen of another density,
  // leads to the rebuild and true.
  if (FBitmap->Width() == clientWidth && FBitmap->Height() == clientHeight && BitmapPixelRatio(*FBitmap) == ratio &&
      oldExtent.XMin == extent.XMin &&
      oldExtent.YMin == extent.YMin && oldExtent.XMax == extent.XMax && oldExtent.YMax == extent.YMax) {
    canvas_set = AssignCanvas();
    return false;
  }
  Lock();
  // A graphics made for the old size would keep its old clip.
  ReleaseCanvas(true);
  FBitmap->SetPixelFormat(pfDevice);
  FBitmap->SetSize(clientWidth, clientHeight);
  SetBitmapPixelRatio(*FBitmap, ratio);
  canvas_set = AssignCanvas();
  Unlock();
  return true;
}

void TGIS_GDIPlus::CleanGhostDevice()
{
  if (!FBitmap)
    return;
  // canvas_set is true only if PrepareGhostDevice made the graphics; one that existed before stays
  // assigned.
  ReleaseCanvas(canvas_set);
  canvas_set = false;
}

void TGIS_GDIPlus::SetGhostFormat(int width, int height)
{
  if (FBitmap && width != 0 && height != 0 && (FBitmap->Width() != width || FBitmap->Height() != height))
    FBitmap->SetSize(width, height);
}

TObject *TGIS_GDIPlus::StartBitmapEdition()
{
  // With a native bitmap, the graphics on it is dropped while the caller edits, and SaveBitmap
  // makes a new one. Otherwise the ordinary bitmap is returned with its graphics untouched. Either
  // way the caller does not own the result.
  if (!FBitmapNative)
    return FBitmap;
  ReleaseHandles();
  FGraphics.reset();
  return FBitmapNative.get();
}

void TGIS_GDIPlus::SaveBitmap(TObject *, bool)
{
  if (!FBitmapNative)
    return;
  FGraphics = std::make_unique<TGIS_GdipGraphics>(FBitmapNative.get());
  FGraphics->SetPageUnit(gisGdipUnitPixel);
}

void TGIS_GDIPlus::InitCopyCache()
{
  if (!FBitmap)
    return;
  // Remembered so that the device ends up as it was found, with or without a graphics. A
  // reassigned graphics starts from the platform's clip, not from the one set before.
  const bool hadGraphics = FGraphics != nullptr;
  ReleaseCanvas(true);
  FBitmapCache = std::make_unique<TBitmap>();
  FBitmapCache->Assign(*FBitmap);
  if (hadGraphics)
    AssignCanvas();
}

void TGIS_GDIPlus::AssignCopyCache(bool assign)
{
  if (!FBitmap)
    return;
  if (assign && FBitmapCache)
    FBitmap->Assign(*FBitmapCache);
  // The copy is used up whether or not it was restored, so a second call without a new
  // InitCopyCache changes nothing.
  FBitmapCache.reset();
}
