/*
 * Draws pictures, metafiles, image lists and rubber bands on the GDI+ canvas by two routes. One
 * borrows the device context from Handle(), mostly wrapped in a short-lived TCanvas by
 * WithPlatformCanvas; the other draws through FGraphics and calls ReleaseHandles first. Most
 * pictures are first copied to a scratch bitmap keyed on GIS_NO_COLOR, which both routes leave
 * unpainted. Rubber bands take pen and brush from the canvas state but draw with temporary GDI
 * objects, in a mode where drawing the same shape again removes it.
 */
#include "gis/render/GisGdiPlus.h"

#include "gis/core/GisColors.h"
#include "gis/core/GisMetafile.h"
#include "gis/render/GisCanvasShared.h"
#include "gis/render/GisGdi32Objects.h"
#include "gis/render/GisGdipGraphics.h"
#include "platform/gdi/GdiBits.h"
#include "platform/gdi/GdiDeviceContext.h"
#include "platform/gdi/GdiDraw.h"
#include "platform/gdi/GdiRegions.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/ImageList.h"

#include <QBuffer>
#include <QPainter>
#include <QPicture>

#include <cmath>
#include <numbers>

namespace {

// The platform's world transform turning by angle about the new origin (dx, dy).
XFORM TurnedBy(double angle, int dx, int dy)
{
  // A point (x, y) goes to (x*c - y*s + dx, x*s + y*c + dy). For a quarter turn about (100, 50),
  // the point (10, 0) lands on (100, 60), which is clockwise on a screen whose y runs down.
  const float c = static_cast<float>(std::cos(angle));
  const float s = static_cast<float>(std::sin(angle));
  return {c, s, -s, c, static_cast<float>(dx), static_cast<float>(dy)};
}

// Runs the drawing on the device context under the world transform, when the angle is not 0.
void Turned(HDC dc, double angle, int dx, int dy, const std::function<void()> &draw)
{
  // At angle 0 no transform is set and dx and dy are not used, so the drawing must already be in
  // the context's own coordinates.
  if (angle == 0) {
    draw();
    return;
  }
  // GDI accepts a world transform only in advanced mode, so the mode is switched first. On the way
  // back the transform is restored before the mode, because GDI refuses to leave advanced mode
  // while a transform other than identity is set.
  const int mode = Gdi::SetGraphicsMode(dc, GM_ADVANCED);
  // Starts as the identity, so that a failed GetWorldTransform still leaves something sensible to
  // restore.
  XFORM saved = {1, 0, 0, 1, 0, 0};
  Gdi::GetWorldTransform(dc, saved);
  Gdi::SetWorldTransform(dc, TurnedBy(angle, dx, dy));
  draw();
  Gdi::SetWorldTransform(dc, saved);
  if (mode != 0)
    Gdi::SetGraphicsMode(dc, mode);
}

// A copy of the pixels of a bitmap of the antialiased layer.
QImage ImageOf(TGIS_GdipBitmap &bitmap)
{
  // GDI+ stores 24-bit pixels in the byte order blue, green, red, hence BGR888 and not RGB888.
  const int format = bitmap.PixelFormat();
  const QImage::Format qtFormat = format == GdiPlus::PixelFormat24bppRGB ? QImage::Format_BGR888
                                  : format == GdiPlus::PixelFormat32bppRGB ? QImage::Format_RGB32
                                                                           : QImage::Format_ARGB32;
  TGIS_GdipBitmapData data =
      bitmap.LockBits({0, 0, bitmap.Width(), bitmap.Height()}, GdiPlus::ImageLockModeRead, format);
  if (bitmap.LastResult() != GdiPlus::Ok)
    return {};
  // The inner QImage only wraps the locked memory, which is valid until UnlockBits, so the deep
  // copy has to be made before unlocking.
  const QImage copy = QImage(static_cast<const uchar *>(data.Scan0), static_cast<int>(data.Width),
                             static_cast<int>(data.Height), data.Stride, qtFormat)
                          .copy();
  bitmap.UnlockBits(data);
  return copy;
}

} // namespace

void TGIS_GDIPlus::WithPlatformCanvas(const std::function<void(TCanvas &)> &draw)
{
  // Without a device context the callback is not run at all. The canvas lives for this one call,
  // so the callback must not keep a reference to it.
  HDC dc = Handle();
  if (!dc)
    return;
  TCanvas canvas(dc);
  draw(canvas);
}

void TGIS_GDIPlus::StretchDrawKeyed(const TRect &rect, TGraphic *graphic)
{
  if (!graphic || graphic->Empty())
    return;
  const std::unique_ptr<TBitmap> scratch = GisKeyedScratch(*graphic, GIS_NO_COLOR);
  WithPlatformCanvas([&](TCanvas &canvas) { canvas.StretchDraw(rect, *scratch); });
}

void TGIS_GDIPlus::DrawGdipBitmapKeyed(TGIS_GdipBitmap &bitmap, const TRect &rect, bool keyed, double angle, int dx,
                                       int dy)
{
  // Draws with rect relative to the origin (dx, dy) and turned about it. Keyed bitmaps leave out
  // the pixels of GIS_NO_COLOR; the others rely on their own alpha.
  if (!FGraphics || !bitmap.Native())
    return;
  ReleaseHandles();
  TGIS_GdipImageAttributes attributes;
  // Equal lower and upper bounds key out exactly one colour.
  if (keyed)
    attributes.SetColorKey(GIS_NO_COLOR, GIS_NO_COLOR, gisGdipColorAdjustTypeDefault);
  // Both steps are prepended, so the one added last acts on a point first: it is turned about the
  // origin and then moved to (dx, dy). GDI+ takes degrees, so an angle of pi/2 becomes 90.
  FGraphics->TranslateTransform(static_cast<float>(dx), static_cast<float>(dy), gisGdipMatrixOrderPrepend);
  FGraphics->RotateTransform(static_cast<float>(angle * 180 / std::numbers::pi), gisGdipMatrixOrderPrepend);
  if (clip_rgn)
    FGraphics->SetClip(clip_rgn.get(), gisGdipCombineModeIntersect);
  FGraphics->DrawImage(&bitmap, rect, 0, 0, bitmap.Width(), bitmap.Height(), gisGdipUnitPixel,
                       keyed ? &attributes : nullptr);
  if (clip_rgn)
    RestoreClip();
  // Undone in reverse order, turning back before moving back; the other order would leave an
  // offset behind for every later drawing.
  FGraphics->RotateTransform(static_cast<float>(-angle * 180 / std::numbers::pi), gisGdipMatrixOrderPrepend);
  FGraphics->TranslateTransform(static_cast<float>(-dx), static_cast<float>(-dy), gisGdipMatrixOrderPrepend);
}

void TGIS_GDIPlus::DrawSymbol(const TRect &rect, TGraphic *graphic, bool /*transparent*/, double angle, int dx, int dy)
{
  // A symbol less than two pixels wide or high is skipped.
  if (!graphic || graphic->Empty() || rect.Right - rect.Left < 2 || rect.Bottom - rect.Top < 2)
    return;
  if (graphic->IsMetafile()) {
    const std::unique_ptr<TBitmap> scratch = GisKeyedScratch(*graphic, GIS_NO_COLOR);
    HDC dc = Handle();
    // The GDI+ clip does not act on drawing made through the device context, so the region is
    // converted and selected there too. A null handle means no clip is set.
    HRGN clip = clip_rgn ? clip_rgn->GetHrgn(FGraphics.get()) : nullptr;
    if (clip)
      Gdi::SelectClipRgn(dc, clip);
    Turned(dc, angle, dx, dy, [&] { WithPlatformCanvas([&](TCanvas &canvas) { canvas.StretchDraw(rect, *scratch); }); });
    if (clip) {
      Gdi::SelectClipRgn(dc, nullptr);
      // SelectClipRgn works on a copy, so the region handle still belongs to this method and is
      // freed here.
      Gdi::DeleteObject(clip);
    }
    return;
  }
  if (graphic->Kind() == gkPng) {
    // Through an encoded picture, so that its alpha stays.
    QBuffer buffer;
    // GDI+ may go on reading from its stream for as long as the bitmap exists. The buffer is
    // declared before the bitmap and so outlives it. Saving leaves the position at the end, hence
    // the seek back to 0.
    buffer.open(QIODevice::ReadWrite);
    graphic->Image().save(&buffer, "PNG");
    buffer.seek(0);
    TGIS_GdipBitmap bitmap(&buffer);
    DrawGdipBitmapKeyed(bitmap, rect, false, angle, dx, dy);
    return;
  }
  // Other kinds of picture go through a colour key in place of alpha.
  const std::unique_ptr<TBitmap> scratch = GisKeyedScratch(*graphic, GIS_NO_COLOR);
  TGIS_GdipBitmap bitmap(scratch->Handle(), nullptr);
  DrawGdipBitmapKeyed(bitmap, rect, true, angle, dx, dy);
}

void TGIS_GDIPlus::Draw(int x, int y, TImageList *images, int index)
{
  if (images)
    WithPlatformCanvas([&](TCanvas &canvas) { images->Draw(canvas, x, y, index, true); });
}

void TGIS_GDIPlus::Draw(int x, int y, TGraphic *graphic)
{
  // Drawn at its own size: a 32 by 16 picture at (10, 20) fills the rectangle 10, 20, 42, 36.
  if (graphic)
    StretchDrawKeyed({x, y, x + graphic->Width(), y + graphic->Height()}, graphic);
}

void TGIS_GDIPlus::Draw(int x, int y, TGIS_Metafile *metafile, TColor /*color*/)
{
  if (!metafile || !metafile->Metafile())
    return;
  // The picture is made from the metafile after PostCanvas and then takes the same keyed route as
  // any other graphic. The colour is not used.
  metafile->PostCanvas();
  TGraphic picture(*metafile->Metafile());
  Draw(x, y, &picture);
}

void TGIS_GDIPlus::StretchDraw(const TRect &rect, TGraphic *graphic)
{
  StretchDrawKeyed(rect, graphic);
}

void TGIS_GDIPlus::StretchDraw(int left, int top, int right, int bottom, TGraphic *graphic)
{
  StretchDrawKeyed({left, top, right, bottom}, graphic);
}

void TGIS_GDIPlus::StretchDraw(const TRect &rect, TGraphic *graphic, double angle, int dx, int dy)
{
  Lock();
  // StretchDrawKeyed asks for Handle() again inside the callback, so the turn takes effect only if
  // that is the same device context the transform was set on. Keep all of it between Lock and
  // Unlock.
  Turned(Handle(), angle, dx, dy, [&] { StretchDrawKeyed(rect, graphic); });
  Unlock();
}

void TGIS_GDIPlus::StretchDrawSimple(const TRect &rect, TGraphic *graphic)
{
  // Skips the keyed scratch bitmap, so transparency is left to the graphic's own drawing.
  if (graphic)
    WithPlatformCanvas([&](TCanvas &canvas) { canvas.StretchDraw(rect, *graphic); });
}

void TGIS_GDIPlus::StretchDrawOnCanvas(const TRect &rect, TObject *bitmap, TColor color)
{
  if (!bitmap || !FGraphics)
    return;
  QImage source;
  // Accepts either a picture or a GDI+ bitmap. Objects of another type, and a bitmap whose pixels
  // cannot be locked, leave source null and nothing is drawn.
  if (const auto *graphic = dynamic_cast<const TGraphic *>(bitmap))
    source = graphic->Image();
  else if (auto *native = dynamic_cast<TGIS_GdipBitmap *>(bitmap))
    source = ImageOf(*native);
  if (source.isNull())
    return;
  // The scratch has the size of the source, and rect is a position inside it. For a 100 by 80
  // source and the rectangle 0, 0, 50, 40, the picture is scaled into the top left quarter and
  // color fills the rest.
  TBitmap scratch(source.width(), source.height(), pfDevice);
  QImage &image = scratch.ImageForWriting();
  image.fill(GisQtColorOf(color));
  {
    // The inner block ends the painter before the bitmap's handle is taken for GDI+.
    QPainter painter(&image);
    painter.drawImage(QRect(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top), source);
  }
  TGIS_GdipBitmap native(scratch.Handle(), nullptr);
  ReleaseHandles();
  FGraphics->DrawImage(&native, 0, 0);
}

void TGIS_GDIPlus::Print(int x, int y, TGraphic *image)
{
  if (!image)
    return;
  HDC dc = Handle();
  Gdi::IntersectClipRect(dc, x, y, x + image->Width(), y + image->Height());
  WithPlatformCanvas([&](TCanvas &canvas) { canvas.Draw(x, y, *image); });
  // Takes away the whole clip region of the context, not just the rectangle added above.
  Gdi::SelectClipRgn(dc, nullptr);
}

int TGIS_GDIPlus::StretchDIBits(int destX, int destY, int destWidth, int destHeight, int srcX, int srcY, int srcWidth,
                                int srcHeight, const void *bits, BITMAPINFO &bitsInfo, std::uint32_t usage,
                                std::uint32_t rop)
{
  // The canvas is released for the direct GDI call and assigned again afterwards, which is why the
  // row count waits in a local.
  ReleaseCanvas(canvas_set);
  const int rows = Gdi::StretchDIBits(Handle(), destX, destY, destWidth, destHeight, srcX, srcY, srcWidth, srcHeight,
                                      bits, &bitsInfo, usage, rop);
  AssignCanvas();
  return rows;
}

// Rubber bands ------------------------------------------------------------------------------------

void TGIS_GDIPlus::RubberBand(const std::function<void(HDC)> &draw, bool geometric)
{
  // Draws with a temporary pen made from FPen's state and puts every changed setting of the
  // context back. The brush is a stock one, null or white, so FBrush's colour has no effect here.
  HDC dc = Handle();
  if (!dc)
    return;
  const COLORREF color = GisColorRef(GisNonZeroColor(FPen->Color()));
  HPEN pen = nullptr;
  // A pen from CreatePen shows dashes only up to a width of 1. A wider dashed line, such as the
  // width 2 set by StartZooming, needs the geometric pen, which also takes end cap and join.
  if (geometric) {
    const LOGBRUSH brush = {BS_SOLID, color, 0};
    pen = Gdi::ExtCreatePen(PS_GEOMETRIC | static_cast<std::uint32_t>(FPen->Style()) |
                                static_cast<std::uint32_t>(FPen->EndCap()) | static_cast<std::uint32_t>(FPen->Join()),
                            static_cast<std::uint32_t>(std::max(FPen->Width(), 1)), brush, 0, nullptr);
  } else {
    pen = Gdi::CreatePen(static_cast<std::uint32_t>(FPen->Style()), FPen->Width(), color);
  }
  const HPEN previousPen = Gdi::SelectObject(dc, pen);
  const HBRUSH previousBrush =
      Gdi::SelectObject(dc, static_cast<HBRUSH>(Gdi::GetStockObject(FBrush->Style() == bsClear ? Gdi::NULL_BRUSH
                                                                                                : Gdi::WHITE_BRUSH)));
  const int rop = Gdi::SetROP2(dc, Rop2OfPenMode(FPen->Mode()));
  // In transparent mode the gaps between dashes leave the picture alone and are not filled with
  // the background colour.
  const int background = Gdi::SetBkMode(dc, TRANSPARENT);
  draw(dc);
  Gdi::SetBkMode(dc, background);
  Gdi::SetROP2(dc, rop);
  Gdi::SelectObject(dc, previousBrush);
  // The pen has to be out of the context before it is deleted, as GDI does not delete a selected
  // object.
  Gdi::SelectObject(dc, previousPen);
  Gdi::DeleteObject(pen);
}

namespace {

template <typename Draw>
void WithRubberBandState(TGIS_Pen *pen, TGIS_Brush *brush, Draw draw)
{
  const TPenMode mode = pen->Mode();
  const TBrushStyle style = brush->Style();
  // Not-xor undoes itself: pen bits F0 over 0F give 00, and F0 over 00 give 0F again. A caller
  // erases a frame by drawing it once more with the same coordinates, pen and colour. The clear
  // brush keeps the inside untouched.
  pen->SetMode(pmNotXor);
  brush->SetStyle(bsClear);
  draw();
  pen->SetMode(mode);
  brush->SetStyle(style);
}

void ClosedRectangle(HDC dc, int x1, int y1, int x2, int y2)
{
  // Four lines and no fill, with x2 and y2 lying on the frame itself.
  Gdi::MoveToEx(dc, x1, y1, nullptr);
  Gdi::LineTo(dc, x2, y1);
  Gdi::LineTo(dc, x2, y2);
  Gdi::LineTo(dc, x1, y2);
  Gdi::LineTo(dc, x1, y1);
}

} // namespace

void TGIS_GDIPlus::DrawRectangleFrame(int x1, int y1, int x2, int y2)
{
  WithRubberBandState(FPen.get(), FBrush.get(),
                      [&] { RubberBand([&](HDC dc) { ClosedRectangle(dc, x1, y1, x2, y2); }, true); });
}

void TGIS_GDIPlus::DrawEllipseFrame(int x1, int y1, int x2, int y2)
{
  WithRubberBandState(FPen.get(), FBrush.get(), [&] { RubberBand([&](HDC dc) { Gdi::Ellipse(dc, x1, y1, x2, y2); }, false); });
}

void TGIS_GDIPlus::DrawLineFrame(int x1, int y1, int x2, int y2)
{
  WithRubberBandState(FPen.get(), FBrush.get(), [&] {
    RubberBand(
        [&](HDC dc) {
          Gdi::MoveToEx(dc, x1, y1, nullptr);
          Gdi::LineTo(dc, x2, y2);
        },
        false);
  });
}

void TGIS_GDIPlus::StartZooming()
{
  // Sets the width and dash that DrawZoomingFrame relies on but does not set. DrawZoomingLine
  // changes both, so call this again before going back to frames.
  FBrush->SetColor(clBlack);
  FPen->SetWidth(2);
  FPen->SetStyle(psDash);
}

void TGIS_GDIPlus::DrawZoomingFrame(HWND, int x1, int y1, int x2, int y2)
{
  // The pen mode is put back afterwards; the pen and brush colours stay changed.
  const TPenMode mode = FPen->Mode();
  FPen->SetColor(FZoomingColor);
  FPen->SetMode(pmNotXor);
  FBrush->SetColor(clRed);
  RubberBand(
      [&](HDC dc) {
        Gdi::MoveToEx(dc, x1, y1, nullptr);
        Gdi::LineTo(dc, x1, y2);
        Gdi::LineTo(dc, x2, y2);
        Gdi::LineTo(dc, x2, y1);
        Gdi::LineTo(dc, x1, y1);
      },
      true);
  FPen->SetMode(mode);
}

void TGIS_GDIPlus::DrawZoomingLine(HWND, int x1, int y1, int x2, int y2)
{
  const TPenMode mode = FPen->Mode();
  FBrush->SetColor(clBlack);
  // Width 1 lets the plain pen in RubberBand show the dots.
  FPen->SetWidth(1);
  FPen->SetStyle(psDot);
  FPen->SetColor(FZoomingColor);
  FPen->SetMode(pmNotXor);
  RubberBand(
      [&](HDC dc) {
        Gdi::MoveToEx(dc, x1, y1, nullptr);
        Gdi::LineTo(dc, x2, y2);
      },
      false);
  FPen->SetMode(mode);
}
