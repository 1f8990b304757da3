/*
 * Implements the canvas over a platform device context, reached through a TCanvas that the caller
 * passes in, a bitmap owns, or this object creates for a device context or a metafile recording.
 * Each constructor settles FCanvas first and then calls Init, which builds the pen, brush and
 * font. Clipping calls fetch the context through Handle each time, and that is null without a
 * canvas. The assign and release calls have nothing to do, since the canvas is bound at
 * construction.
 */
#include "gis/render/GisGdi32.h"

#include "gis/core/GisMetafile.h"
#include "platform/gdi/GdiDeviceContext.h"
#include "platform/gdi/GdiRegions.h"
#include "platform/gdi/GdiWindows.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"

#include <QPainter>
#include <QPicture>

// Construction ------------------------------------------------------------------------------------

TGIS_GDI32::TGIS_GDI32(TCanvas *canvas) : FCanvas(canvas)
{
  Init();
}

TGIS_GDI32::TGIS_GDI32(HDC dc, int dpi) : FOwnCanvas(std::make_unique<TCanvas>(dc))
{
  FCanvas = FOwnCanvas.get();
  // The resolution must be set before Init, which copies it into the new font: with a dpi of 600
  // the font is created for 600, not for the canvas's previous value.
  FCanvas->Font()->SetPixelsPerInch(dpi);
  ownsCanvas = true;
  Init();
}

TGIS_GDI32::TGIS_GDI32(TBitmap *bitmap)
{
  FBitmap = bitmap;
  // Without a bitmap from the caller the object makes and keeps its own. A bitmap passed in is
  // only pointed to and must outlive this object.
  if (!FBitmap) {
    FOwnBitmap = std::make_unique<TBitmap>();
    FOwnBitmap->SetPixelFormat(pfDevice);
    FBitmap = FOwnBitmap.get();
    ownsBitmap = true;
  }
  FCanvas = FBitmap->Canvas();
  Init();
}

TGIS_GDI32::TGIS_GDI32(TGIS_Metafile *metafile) : FMetafile(metafile)
{
  // A metafile has no painter until its canvas is created, so this precedes the request for the
  // painter below. A null metafile leaves a canvas with no painter and an empty size.
  if (FMetafile && !FMetafile->Canvas())
    FMetafile->CreateCanvas(nullptr);
  QPainter *recording = FMetafile ? FMetafile->Canvas() : nullptr;
  const QSize size = FMetafile ? QSize(FMetafile->Width(), FMetafile->Height()) : QSize();
  FOwnCanvas = std::make_unique<TCanvas>(recording, size);
  FCanvas = FOwnCanvas.get();
  ownsCanvas = true;
  Init();
}

void TGIS_GDI32::Init()
{
  FPen = std::make_unique<TGIS_Pen32>();
  FBrush = std::make_unique<TGIS_Brush32>();
  // Reads the resolution from FCanvas, so the constructors must set that first; 96 stands in when
  // there is no canvas.
  FFont = std::make_unique<TGIS_Font32>(FCanvas ? FCanvas->Font()->PixelsPerInch() : 96);
}

TGIS_GDI32::~TGIS_GDI32()
{
  // The regions are plain handles that no smart pointer releases, so they are deleted by hand.
  Gdi::DeleteObject(FRgnSelectionFull);
  Gdi::DeleteObject(FRgnSelectionInside);
  Gdi::DeleteObject(clip_rgn);
  Gdi::DeleteObject(out_rgn);
  // The device context forgets the pen, brush and font before they go.
  FPen.reset();
  FBrush.reset();
  FFont.reset();
  // Empty when the caller or a bitmap supplied the canvas, as FOwnBitmap is when the caller
  // supplied the bitmap; then the reset does nothing.
  FOwnCanvas.reset();
  FBitmapCache.reset();
  FOwnBitmap.reset();
}

// Properties --------------------------------------------------------------------------------------

TCanvas *TGIS_GDI32::Canvas() const
{
  return FCanvas;
}

bool TGIS_GDI32::AssignedCanvas() const
{
  return FCanvas != nullptr;
}

bool TGIS_GDI32::AssignedCanvasEx() const
{
  return FCanvas != nullptr;
}

HDC TGIS_GDI32::Handle()
{
  return FCanvas ? FCanvas->Handle() : nullptr;
}

bool TGIS_GDI32::DrawsOnPixelGrid()
{
  return Gdi::DrawsOnPixelGrid(Handle());
}

TRect TGIS_GDI32::ClipRect()
{
  HDC dc = Handle();
  if (Gdi::IsMetafileDC(dc)) {
    // A recording has no device surface to bound it, so this large box holds unless a clip region
    // has been set. GetClipRgn returns 1 only when there is one, and its bounding box then
    // replaces the default.
    TRect box = {0, 0, 32767, 32767};
    HRGN region = Gdi::CreateRectRgn(0, 0, 0, 0);
    if (Gdi::GetClipRgn(dc, region) == 1)
      Gdi::GetRgnBox(region, box);
    Gdi::DeleteObject(region);
    return box;
  }
  TRect box;
  // A failed query, for example on a null handle, yields an empty rectangle instead of an unset
  // one.
  if (Gdi::GetClipBox(dc, box) == ERROR)
    return {0, 0, 0, 0};
  return box;
}

TGIS_Pen32 *TGIS_GDI32::Pen() const
{
  return FPen.get();
}

TGIS_Brush32 *TGIS_GDI32::Brush() const
{
  return FBrush.get();
}

TGIS_Font32 *TGIS_GDI32::Font() const
{
  return FFont.get();
}

TFont *TGIS_GDI32::VclFont() const
{
  return FFont->Vcl();
}

TBitmap *TGIS_GDI32::BitmapSelection() const
{
  return nullptr;
}

// Drawing context: drawing needs no preparation on this back end ----------------------------------

bool TGIS_GDI32::TestCanvas()
{
  return true;
}

bool TGIS_GDI32::AssignCanvas()
{
  // False tells the caller that nothing was acquired, in keeping with the empty ReleaseCanvas.
  return false;
}

bool TGIS_GDI32::AssignBitmapCanvas()
{
  return false;
}

bool TGIS_GDI32::AssignCanvasEx()
{
  return AssignedCanvas() ? false : AssignCanvas();
}

void TGIS_GDI32::ReleaseCanvas(bool) {}

void TGIS_GDI32::ReleaseBitmapCanvas(bool) {}

void TGIS_GDI32::ReleaseHandles() {}

int TGIS_GDI32::SetBkMode(int bkMode)
{
  return Gdi::SetBkMode(Handle(), bkMode);
}

void TGIS_GDI32::ResetBrushAndPen() {}

// Clipping ----------------------------------------------------------------------------------------

void TGIS_GDI32::ResetClip()
{
  Gdi::SelectClipRgn(Handle(), nullptr);
}

void TGIS_GDI32::SetClip(const TRect &rect)
{
  // The old clip is removed first, because intersecting can only shrink a region. With an old clip
  // of 0 to 50 and a new one of 40 to 90, only 40 to 50 would remain.
  Gdi::SelectClipRgn(Handle(), nullptr);
  Gdi::IntersectClipRect(Handle(), rect.Left, rect.Top, rect.Right, rect.Bottom);
}

void TGIS_GDI32::SetClipEx(const TRect &rect)
{
  SetClip(rect);
}

void TGIS_GDI32::IntersectClip(const TRect &rect)
{
  // Keeps the current clip and narrows it, unlike SetClip.
  Gdi::IntersectClipRect(Handle(), rect.Left, rect.Top, rect.Right, rect.Bottom);
}

void TGIS_GDI32::IntersectClipEx(const TRect &rect)
{
  IntersectClip(rect);
}

int TGIS_GDI32::GetClipBox(TRect &rect)
{
  return Gdi::GetClipBox(Handle(), rect);
}

int TGIS_GDI32::GetClipBoxEx(TRect &rect)
{
  return GetClipBox(rect);
}

void TGIS_GDI32::SetClipRect(const TRect &clip)
{
  SetClip(clip);
}

int TGIS_GDI32::GetRgnBox(HRGN rgn, TRect &rect)
{
  return Gdi::GetRgnBox(rgn, rect);
}

void TGIS_GDI32::Lock()
{
  if (FCanvas)
    FCanvas->Lock();
}

void TGIS_GDI32::Unlock()
{
  if (FCanvas)
    FCanvas->Unlock();
}

bool TGIS_GDI32::InvalidateRect(HWND handle, const TRect &rect, bool erase)
{
  return Gdi::InvalidateRect(handle, &rect, erase);
}

bool TGIS_GDI32::InvalidateRect(HWND handle, bool erase)
{
  // A null rectangle means the whole client area of the window.
  return Gdi::InvalidateRect(handle, nullptr, erase);
}

// Bitmaps -----------------------------------------------------------------------------------------

TBitmap *TGIS_GDI32::GetBitmap()
{
  // This is the live bitmap, not a copy, and StartBitmapEdition returns the same one. Edits land
  // in it directly, so ReleaseBitmap and SaveBitmap have nothing to free or write back.
  return FBitmap;
}

void TGIS_GDI32::ReleaseBitmap(TObject *) {}

TObject *TGIS_GDI32::StartBitmapEdition()
{
  return FBitmap;
}

void TGIS_GDI32::SaveBitmap(TObject *, bool) {}

HBITMAP TGIS_GDI32::GetHBitmap()
{
  return FBitmap ? FBitmap->Handle() : 0;
}
