/*
 * Draws pictures, image list entries, metafiles and raw bitmaps through FCanvas or, for raw
 * bitmaps, straight on the device context. The stretched variants first copy the picture into a
 * keyed scratch bitmap, while metafiles are played into a bitmap whose background colour is then
 * declared transparent. Turned drawing is bracketed by SetTransformation and ResetTransformation,
 * with the canvas locked in between.
 */
#include "gis/render/GisGdi32.h"

#include "gis/core/GisColors.h"
#include "gis/core/GisLogging.h"
#include "gis/core/GisMetafile.h"
#include "gis/render/GisCanvasShared.h"
#include "platform/gdi/GdiBits.h"
#include "platform/gdi/GdiDeviceContext.h"
#include "platform/gdi/GdiRegions.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/ImageList.h"

#include <QImage>
#include <QPainter>
#include <QPicture>

void TGIS_GDI32::StretchDrawKeyed(const TRect &rect, TGraphic *graphic)
{
  if (!graphic || graphic->Empty() || !FCanvas)
    return;
  // The scratch bitmap belongs to this call and is freed on return, so the caller's picture is
  // drawn without being handed over.
  const std::unique_ptr<TBitmap> scratch = GisKeyedScratch(*graphic, GIS_NO_COLOR);
  FCanvas->StretchDraw(rect, *scratch);
}

void TGIS_GDI32::StretchDraw(const TRect &rect, TGraphic *graphic)
{
  StretchDrawKeyed(rect, graphic);
}

void TGIS_GDI32::StretchDraw(int left, int top, int right, int bottom, TGraphic *graphic)
{
  StretchDrawKeyed({left, top, right, bottom}, graphic);
}

void TGIS_GDI32::StretchDraw(const TRect &rect, TGraphic *graphic, double angle, int dx, int dy)
{
  // The rectangle is read in the turned system, whose origin is (dx, dy): with dx = 100 and dy =
  // 50, a rectangle from (-8, -8) to (8, 8) turns about its centre at (100, 50).
  SetTransformation(angle, dx, dy);
  Lock();
  StretchDrawKeyed(rect, graphic);
  Unlock();
  ResetTransformation();
}

void TGIS_GDI32::DrawSymbol(const TRect &rect, TGraphic *graphic, bool /*transparent*/, double angle, int dx, int dy)
{
  // Checked before SetTransformation, because a return after it would leave a transformation on
  // the stack.
  if (!graphic || !FCanvas)
    return;
  SetTransformation(angle, dx, dy);
  Lock();
  FCanvas->StretchDraw(rect, *graphic);
  Unlock();
  ResetTransformation();
}

void TGIS_GDI32::Draw(int x, int y, TImageList *images, int index)
{
  if (images && FCanvas)
    images->Draw(*FCanvas, x, y, index, true);
}

void TGIS_GDI32::Draw(int x, int y, TGraphic *graphic)
{
  if (graphic && FCanvas)
    FCanvas->StretchDraw({x, y, x + graphic->Width(), y + graphic->Height()}, *graphic);
}

void TGIS_GDI32::Draw(int x, int y, TGIS_Metafile *metafile, TColor color)
{
  if (!metafile || !metafile->Metafile() || !FCanvas)
    return;
  metafile->PostCanvas();
  const QPicture &picture = *metafile->Metafile();
  // A size set on the metafile wins; zero or less falls back to the size worked out from the
  // picture itself.
  const int width = metafile->Width() > 0 ? metafile->Width() : GisMetafileWidthPx(picture);
  const int height = metafile->Height() > 0 ? metafile->Height() : GisMetafileHeightPx(picture);
  if (width <= 0 || height <= 0)
    return;
  IntersectClip({x, y, x + width, y + height});
  TBitmap scratch(width, height, pfDevice);
  QImage &image = scratch.ImageForWriting();
  // Pixels the picture does not touch keep this colour and drop out when the bitmap is drawn. So
  // do parts painted in exactly the same colour.
  image.fill(GisQtColorOf(color));
  {
    // The inner block ends the painter before the bitmap it paints on is used.
    QPainter painter(&image);
    // Moves the picture's own corner to the bitmap's: one that starts at (20, 10) is shifted by
    // (-20, -10).
    painter.drawPicture(-picture.boundingRect().topLeft(), picture);
  }
  scratch.SetTransparentColor(color);
  scratch.SetTransparent(true);
  FCanvas->Draw(x, y, scratch);
}

void TGIS_GDI32::Print(int x, int y, TGraphic *image)
{
  if (!image || !FCanvas)
    return;
  IntersectClip({x, y, x + image->Width(), y + image->Height()});
  FCanvas->Draw(x, y, *image);
}

void TGIS_GDI32::StretchDrawSimple(const TRect &rect, TGraphic *graphic)
{
  if (graphic && FCanvas)
    FCanvas->StretchDraw(rect, *graphic);
}

void TGIS_GDI32::StretchDrawOnCanvas(const TRect &rect, TObject *bitmap, TColor color)
{
  // The cast gives null for a null pointer and for an object that is not a graphic, and both end
  // the call.
  const auto *graphic = dynamic_cast<const TGraphic *>(bitmap);
  if (!graphic || graphic->Empty() || !FCanvas)
    return;
  TBitmap scratch(graphic->Width(), graphic->Height(), pfDevice);
  QImage &image = scratch.ImageForWriting();
  image.fill(GisQtColorOf(color));
  {
    QPainter painter(&image);
    graphic->Draw(painter, QRect(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top));
  }
  IntersectClip({0, 0, scratch.Width(), scratch.Height()});
  FCanvas->Draw(0, 0, scratch);
}

int TGIS_GDI32::AdjustFontSize(int size, int /*height*/)
{
  return size;
}

int TGIS_GDI32::StretchDIBits(int destX, int destY, int destWidth, int destHeight, int srcX, int srcY, int srcWidth,
                              int srcHeight, const void *bits, BITMAPINFO &bitsInfo, std::uint32_t usage,
                              std::uint32_t rop)
{
  if (!Gdi::DibSupported(bitsInfo.bmiHeader, usage)) {
    qCWarning(GisLog, "A bitmap of %d bits per pixel with compression %u is not drawn", bitsInfo.bmiHeader.biBitCount,
              bitsInfo.bmiHeader.biCompression);
    // Zero is also what GDI returns when the call fails, so a caller needs only one test.
    return 0;
  }
  return Gdi::StretchDIBits(Handle(), destX, destY, destWidth, destHeight, srcX, srcY, srcWidth, srcHeight, bits,
                            &bitsInfo, usage, rop);
}
