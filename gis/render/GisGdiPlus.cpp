/*
 * Binds an antialiased graphics to a platform canvas, looks after its lifetime and keeps its clip.
 * The constructors settle which canvas and bitmap are used and who owns them, but make no
 * graphics; AssignCanvas does that, and ReleaseCanvas drops it again. In between, platform calls
 * can borrow a device context through Handle, and the clip methods here hand it back before they
 * touch the graphics. Two saved regions, FClip and FRegionClip, describe the wanted clip, and
 * RestoreClip applies whichever of them has precedence.
 */
#include "gis/render/GisGdiPlus.h"

#include "gis/core/GisMetafile.h"
#include "gis/render/GisGdipGraphics.h"
#include "platform/gdi/GdiDeviceContext.h"
#include "platform/gdi/GdiRegions.h"
#include "platform/gdi/GdiWindows.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/rtl/Math.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"

#include <QPainter>

// Construction ------------------------------------------------------------------------------------

TGIS_GDIPlus::TGIS_GDIPlus(TCanvas *canvas) : FCanvas(canvas)
{
  Init(FCanvas ? FCanvas->Font()->PixelsPerInch() : 96);
}

TGIS_GDIPlus::TGIS_GDIPlus(HDC dc, int dpi) : FOwnCanvas(std::make_unique<TCanvas>(dc))
{
  FCanvas = FOwnCanvas.get();
  // Set before Init, which builds FFont from the resolution read back from this font.
  FCanvas->Font()->SetPixelsPerInch(dpi);
  ownsCanvas = true;
  Init(FCanvas->Font()->PixelsPerInch());
}

TGIS_GDIPlus::TGIS_GDIPlus(TBitmap *bitmap)
{
  FBitmap = bitmap;
  if (!FBitmap) {
    FOwnBitmap = std::make_unique<TBitmap>();
    FOwnBitmap->SetPixelFormat(pfDevice);
    FBitmap = FOwnBitmap.get();
    ownsBitmap = true;
  }
  FCanvas = FBitmap->Canvas();
  Init(FCanvas->Font()->PixelsPerInch());
}

TGIS_GDIPlus::TGIS_GDIPlus(TGIS_Metafile *metafile) : FTargetMetafile(metafile)
{
  if (metafile) {
    if (!metafile->Canvas())
      metafile->CreateCanvas(nullptr);
    // The metafile's own canvas is wrapped in a platform canvas of the metafile's size; the
    // wrapper is owned here, the metafile is not.
    FOwnCanvas = std::make_unique<TCanvas>(metafile->Canvas(), QSize(metafile->Width(), metafile->Height()));
    FCanvas = FOwnCanvas.get();
    ownsCanvas = true;
  }
  Init(96);
}

void TGIS_GDIPlus::Init(int dpi)
{
  FAdjustFactor = 1.0f;
  factorA = 100;
  FPen = std::make_unique<TGIS_PenPlus>();
  FBrush = std::make_unique<TGIS_BrushPlus>();
  FFont = std::make_unique<TGIS_FontPlus>(dpi);
  SetTextAlign(0);
}

// The order matters: a borrowed handle goes back while its graphics still exists, and the graphics
// goes before the recording or bitmap it may be drawing into. The owned canvas and bitmap come
// last because FCanvas may point into them. sel_rgn is a raw handle, so it needs an explicit
// delete.
TGIS_GDIPlus::~TGIS_GDIPlus()
{
  graphicsPath.reset();
  string_format.reset();
  FPen.reset();
  FBrush.reset();
  FFont.reset();
  FBitmapSelection.reset();
  selectionState = {};
  FBitmapCache.reset();
  ReleaseHandles();
  FGraphics.reset();
  FMetafile.reset();
  FBitmapNative.reset();
  Gdi::DeleteObject(sel_rgn);
  FOwnCanvas.reset();
  FOwnBitmap.reset();
}

void TGIS_GDIPlus::MakeGraphics(HDC dc, const TRect &clip)
{
  FGraphics = std::make_unique<TGIS_GdipGraphics>(dc);
  FGraphics->SetSmoothingMode(GdiPlus::SmoothingModeAntiAlias);
  FGraphics->SetTextRenderingHint(gisGdipTextRenderingHintClearTypeGridFit);
  FGraphics->SetClip(clip, gisGdipCombineModeReplace);
  FGraphics->SetPageUnit(gisGdipUnitPixel);
  // The same rectangle is kept as a region, so that RestoreClip can return to it after a temporary
  // clip.
  FClip = std::make_unique<TGIS_GdipRegion>(clip);
  FRegionClip.reset();
}

// Properties --------------------------------------------------------------------------------------

TCanvas *TGIS_GDIPlus::Canvas() const
{
  return FCanvas;
}

bool TGIS_GDIPlus::AssignedCanvas() const
{
  return FGraphics != nullptr;
}

bool TGIS_GDIPlus::AssignedCanvasEx() const
{
  return FGraphics != nullptr;
}

// With a graphics, the device context is borrowed once and cached, so repeated calls return the
// same handle until ReleaseHandles. Without one, it is the canvas's own handle, which
// ReleaseHandles merely forgets about.
HDC TGIS_GDIPlus::Handle()
{
  if (!FGraphics)
    return FCanvas ? FCanvas->Handle() : nullptr;
  if (!FHandle)
    FHandle = FGraphics->GetHdc();
  return FHandle;
}

TRect TGIS_GDIPlus::PlatformClipRect()
{
  HDC dc = FCanvas ? FCanvas->Handle() : nullptr;
  if (Gdi::IsMetafileDC(dc)) {
    TRect box = {0, 0, 32767, 32767};
    HRGN region = Gdi::CreateRectRgn(0, 0, 0, 0);
    // A result of 1 means that a clip region is set; otherwise the box keeps its wide default of 0
    // to 32767.
    if (Gdi::GetClipRgn(dc, region) == 1)
      Gdi::GetRgnBox(region, box);
    Gdi::DeleteObject(region);
    return box;
  }
  TRect box;
  if (Gdi::GetClipBox(dc, box) == ERROR)
    return {0, 0, 0, 0};
  return box;
}

TRect TGIS_GDIPlus::ClipRect()
{
  if (!FGraphics)
    return PlatformClipRect();
  ReleaseHandles();
  const TRect bounds = FGraphics->ClipBounds();
  // All-zero bounds count as no usable answer, and the rectangle found when the graphics was made
  // is returned instead.
  if (bounds.Left == 0 && bounds.Top == 0 && bounds.Right == 0 && bounds.Bottom == 0)
    return initialClipRect;
  return bounds;
}

TGIS_PenPlus *TGIS_GDIPlus::Pen() const
{
  return FPen.get();
}

TGIS_BrushPlus *TGIS_GDIPlus::Brush() const
{
  return FBrush.get();
}

TGIS_FontPlus *TGIS_GDIPlus::Font() const
{
  return FFont.get();
}

TFont *TGIS_GDIPlus::VclFont() const
{
  return FFont->Vcl();
}

TBitmap *TGIS_GDIPlus::BitmapSelection() const
{
  return FBitmapSelection.get();
}

// Drawing context ---------------------------------------------------------------------------------

bool TGIS_GDIPlus::TestCanvas()
{
  return FGraphics != nullptr;
}

// Returns true just when this call made the graphics. The caller passes that result to
// ReleaseCanvas, so a nested pair gets false and leaves the outer graphics alive.
bool TGIS_GDIPlus::AssignCanvas()
{
  if (!FCanvas)
    return false;
  HDC dc = FCanvas->Handle();
  old_alignment = Gdi::GetTextAlign(dc);
  bool made = false;
  if (!FGraphics) {
    initialClipRect = PlatformClipRect();
    // The canvas font takes over FFont's resolution first, because the adjust factor below is
    // worked out from the canvas font.
    FCanvas->Font()->SetPixelsPerInch(FFont->PixelsPerInch());
    MakeGraphics(dc, initialClipRect);
    made = true;
  }
  const float dpi = FGraphics->DpiX();
  const int canvasDpi = FCanvas->Font()->PixelsPerInch();
  // The factor is the canvas resolution over that of the graphics: 144 on a 96 dpi graphics gives
  // 1.5. It stays 1 when the two agree after rounding, and also when the graphics reports no
  // positive resolution, which avoids a division by zero.
  FAdjustFactor = Round(dpi) == canvasDpi || dpi <= 0 ? 1.0f : static_cast<float>(canvasDpi) / dpi;
  return made;
}

bool TGIS_GDIPlus::AssignBitmapCanvas()
{
  canvas_set = AssignCanvas();
  return canvas_set;
}

bool TGIS_GDIPlus::AssignCanvasEx()
{
  // Unlike AssignCanvas, an existing graphics is left wholly alone: neither the saved text
  // alignment nor the adjust factor is refreshed.
  return AssignedCanvas() ? false : AssignCanvas();
}

void TGIS_GDIPlus::ReleaseCanvas(bool canvasSet)
{
  // A borrowed handle is returned even when canvasSet is false and the graphics stays.
  ReleaseHandles();
  if (!canvasSet || !FGraphics)
    return;
  FAdjustFactor = 1.0f;
  FGraphics.reset();
  FClip.reset();
  FRegionClip.reset();
  if (FCanvas)
    Gdi::SetTextAlign(FCanvas->Handle(), old_alignment);
}

void TGIS_GDIPlus::ReleaseBitmapCanvas(bool canvasSet)
{
  // The argument only permits the release; canvas_set, stored by AssignBitmapCanvas, decides
  // whether the graphics really goes.
  if (canvasSet)
    ReleaseCanvas(canvas_set);
}

// Can be called at any time and repeatedly: with nothing borrowed it does nothing.
void TGIS_GDIPlus::ReleaseHandles()
{
  if (FHandle && FGraphics)
    FGraphics->ReleaseHdc(FHandle);
  FHandle = nullptr;
}

int TGIS_GDIPlus::SetBkMode(int bkMode)
{
  return bkMode;
}

void TGIS_GDIPlus::ResetBrushAndPen() {}

int TGIS_GDIPlus::SetPolyFillMode(int polyFillMode)
{
  return polyFillMode;
}

void TGIS_GDIPlus::SetBrushOrgEx(int, int) {}

// Clipping ----------------------------------------------------------------------------------------

void TGIS_GDIPlus::ClipTo(std::unique_ptr<TGIS_GdipRegion> region)
{
  // A clip set by rectangle replaces an active region's clip, as on the platform's canvas.
  FRegionClip.reset();
  FClip = std::move(region);
  RestoreClip();
}

void TGIS_GDIPlus::ClipToRegion(std::unique_ptr<TGIS_GdipRegion> region)
{
  // FClip is left as it was, so that EndRegionClip can go back to it.
  FRegionClip = std::move(region);
  RestoreClip();
}

void TGIS_GDIPlus::EndRegionClip()
{
  if (!FRegionClip)
    return;
  FRegionClip.reset();
  RestoreClip();
}

void TGIS_GDIPlus::RestoreClip()
{
  if (!FGraphics)
    return;
  ReleaseHandles();
  // A region clip takes precedence over the plain clip; with neither, the graphics becomes
  // unclipped.
  if (TGIS_GdipRegion *active = FRegionClip ? FRegionClip.get() : FClip.get())
    FGraphics->SetClip(active);
  else
    FGraphics->ResetClip();
}

void TGIS_GDIPlus::ResetClip()
{
  ClipTo(nullptr);
}

void TGIS_GDIPlus::SetClip(const TRect &rect)
{
  ClipTo(std::make_unique<TGIS_GdipRegion>(rect));
}

void TGIS_GDIPlus::SetClipEx(const TRect &rect)
{
  SetClip(rect);
}

// Narrows the active region in place: {0, 0, 100, 100} cut with {50, 50, 200, 200} leaves {50, 50,
// 100, 100}. While a region clip is active, only that one shrinks, and the narrowing ends with it.
// With no clip at all, the rectangle itself becomes the clip.
void TGIS_GDIPlus::IntersectClip(const TRect &rect)
{
  TGIS_GdipRegion *active = FRegionClip ? FRegionClip.get() : FClip.get();
  if (!active) {
    SetClip(rect);
    return;
  }
  auto area = std::make_unique<TGIS_GdipRegion>(rect);
  GdiPlus::GdipCombineRegionRegion(active->Native(), area->Native(), GdiPlus::CombineModeIntersect);
  RestoreClip();
}

void TGIS_GDIPlus::IntersectClipEx(const TRect &rect)
{
  IntersectClip(rect);
}

int TGIS_GDIPlus::GetClipBox(TRect &rect)
{
  if (!FGraphics)
    return Gdi::GetClipBox(FCanvas ? FCanvas->Handle() : nullptr, rect);
  ReleaseHandles();
  rect = FGraphics->ClipBounds();
  return SIMPLEREGION;
}

int TGIS_GDIPlus::GetClipBoxEx(TRect &rect)
{
  return GetClipBox(rect);
}

void TGIS_GDIPlus::SetClipRect(const TRect &) {}

int TGIS_GDIPlus::GetRgnBox(HRGN rgn, TRect &rect)
{
  const int kind = Gdi::GetRgnBox(rgn, rect);
  HDC dc = FCanvas ? FCanvas->Handle() : nullptr;
  const int deviceDpi = Gdi::GetDeviceCaps(dc, LOGPIXELSY);
  // On a metafile the box is converted from the device's resolution to the font's: at 600 dpi
  // against 96, a coordinate of 1200 becomes 192. The check for a positive device resolution keeps
  // MulDiv from dividing by zero.
  if (Gdi::IsMetafileDC(dc) && deviceDpi > 0 && deviceDpi != FFont->PixelsPerInch()) {
    const int dpi = FFont->PixelsPerInch();
    rect = {MulDiv(rect.Left, dpi, deviceDpi), MulDiv(rect.Top, dpi, deviceDpi), MulDiv(rect.Right, dpi, deviceDpi),
            MulDiv(rect.Bottom, dpi, deviceDpi)};
  }
  return kind;
}

void TGIS_GDIPlus::Lock()
{
  if (FCanvas)
    FCanvas->Lock();
}

void TGIS_GDIPlus::Unlock()
{
  if (FCanvas)
    FCanvas->Unlock();
}

bool TGIS_GDIPlus::InvalidateRect(HWND handle, const TRect &rect, bool erase)
{
  return Gdi::InvalidateRect(handle, &rect, erase);
}

bool TGIS_GDIPlus::InvalidateRect(HWND handle, bool erase)
{
  return Gdi::InvalidateRect(handle, nullptr, erase);
}

// Bitmaps -----------------------------------------------------------------------------------------

TBitmap *TGIS_GDIPlus::GetBitmap()
{
  return FBitmap;
}

void TGIS_GDIPlus::ReleaseBitmap(TObject *) {}

HBITMAP TGIS_GDIPlus::GetHBitmap()
{
  return FBitmap ? FBitmap->Handle() : 0;
}

int TGIS_GDIPlus::AdjustFontSize(int /*size*/, int height)
{
  // Takes off 2 pixels per 96 dpi and keeps two thirds, in integer arithmetic: height 20 at 96 dpi
  // gives (20 - 2) * 2 / 3 = 12, and height 30 at 144 dpi gives (30 - 3) * 2 / 3 = 18.
  return (height - FFont->PixelsPerInch() * 2 / 96) * 2 / 3;
}
