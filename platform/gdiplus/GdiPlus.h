#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/gdiplus/GdiPlusTypes.h"

class QIODevice;

// The flat functions of the antialiased drawing interface, over QPainter with antialiasing and
// alpha. Each answers a status and never throws; a nil object answers InvalidParameter and draws
// nothing, and the out-values of a failed call are 0. A graphics made on a device context draws
// on that context's surface with the surface's one painter, so drawing-interface calls on a
// context borrowed from it (GdipGetDC) land on the same pixels.

namespace GdiPlus {

GpStatus GdiplusStartup(std::uintptr_t *token, const GdiplusStartupInput *input, GdiplusStartupOutput *output);
void GdiplusShutdown(std::uintptr_t token);

// Pens
GpStatus GdipCreatePen1(ARGB color, float width, int unit, GpPen **pen);
GpStatus GdipCreatePen2(GpBrush *brush, float width, int unit, GpPen **pen);
GpStatus GdipDeletePen(GpPen *pen);
GpStatus GdipGetPenDashStyle(GpPen *pen, int *dashStyle);
GpStatus GdipSetPenDashStyle(GpPen *pen, int dashStyle);
GpStatus GdipSetPenLineJoin(GpPen *pen, int lineJoin);
GpStatus GdipGetPenEndCap(GpPen *pen, int *endCap);
GpStatus GdipSetPenEndCap(GpPen *pen, int endCap);
GpStatus GdipSetPenStartCap(GpPen *pen, int startCap);
GpStatus GdipSetPenDashArray(GpPen *pen, const float *dashes, int count);

// Brushes
GpStatus GdipCreateSolidFill(ARGB color, GpBrush **brush);
// Hatch styles 0 to 5 only; the others answer NotImplemented.
GpStatus GdipCreateHatchBrush(int hatchStyle, ARGB foreColor, ARGB backColor, GpBrush **brush);
GpStatus GdipCreateTexture(GpImage *image, int wrapMode, GpBrush **brush);
// Moves where a texture's tiles start; other brushes answer InvalidParameter.
GpStatus GdipTranslateTextureTransform(GpBrush *brush, float dx, float dy, int order);
GpStatus GdipDeleteBrush(GpBrush *brush);

// Font families, fonts and string formats
// The name goes through the font substitution table; FontFamilyNotFound when nothing is installed.
GpStatus GdipCreateFontFamilyFromName(const char16_t *name, GpFontCollection *collection, GpFontFamily **family);
GpStatus GdipGetGenericFontFamilySansSerif(GpFontFamily **family);
GpStatus GdipDeleteFontFamily(GpFontFamily *family);
GpStatus GdipIsStyleAvailable(const GpFontFamily *family, int style, int *available);
GpStatus GdipGetCellAscent(const GpFontFamily *family, int style, std::uint16_t *cellAscent);
GpStatus GdipGetCellDescent(const GpFontFamily *family, int style, std::uint16_t *cellDescent);
GpStatus GdipCreateFont(const GpFontFamily *family, float emSize, int style, int unit, GpFont **font);
GpStatus GdipDeleteFont(GpFont *font);
GpStatus GdipGetFontHeight(const GpFont *font, const GpGraphics *graphics, float *height);
GpStatus GdipCreateStringFormat(int formatAttributes, std::uint16_t language, GpStringFormat **format);
GpStatus GdipCloneStringFormat(const GpStringFormat *format, GpStringFormat **newFormat);
GpStatus GdipStringFormatGetGenericTypographic(GpStringFormat **format);
GpStatus GdipDeleteStringFormat(GpStringFormat *format);
GpStatus GdipGetStringFormatFlags(const GpStringFormat *format, int *flags);
GpStatus GdipSetStringFormatFlags(GpStringFormat *format, int flags);
GpStatus GdipGetStringFormatAlign(const GpStringFormat *format, int *align);
GpStatus GdipSetStringFormatAlign(GpStringFormat *format, int align);
GpStatus GdipGetStringFormatLineAlign(const GpStringFormat *format, int *align);
GpStatus GdipSetStringFormatLineAlign(GpStringFormat *format, int align);

// Image attributes and images
GpStatus GdipCreateImageAttributes(GpImageAttributes **attributes);
GpStatus GdipDisposeImageAttributes(GpImageAttributes *attributes);
GpStatus GdipSetImageAttributesColorMatrix(GpImageAttributes *attributes, int type, bool enable,
                                           const ColorMatrix *colorMatrix, const ColorMatrix *grayMatrix, int flags);
GpStatus GdipSetImageAttributesColorKeys(GpImageAttributes *attributes, int type, bool enable, ARGB low, ARGB high);
GpStatus GdipGetImageWidth(GpImage *image, std::uint32_t *width);
GpStatus GdipGetImageHeight(GpImage *image, std::uint32_t *height);
GpStatus GdipGetImagePixelFormat(GpImage *image, std::int32_t *format);
GpStatus GdipDisposeImage(GpImage *image);
GpStatus GdipCreateBitmapFromFile(const char16_t *filename, GpImage **bitmap);
GpStatus GdipCreateBitmapFromStream(QIODevice *stream, GpImage **bitmap);
// A new bitmap starts fully transparent; with scan0 the pixels are copied from it.
GpStatus GdipCreateBitmapFromScan0(int width, int height, int stride, std::int32_t format, const std::uint8_t *scan0,
                                   GpImage **bitmap);
GpStatus GdipCreateBitmapFromHBITMAP(HBITMAP hbm, HPALETTE palette, GpImage **bitmap);
GpStatus GdipBitmapLockBits(GpImage *bitmap, const GpRect *rect, int flags, std::int32_t format, BitmapData *data);
GpStatus GdipBitmapUnlockBits(GpImage *bitmap, BitmapData *data);
GpStatus GdipBitmapSetResolution(GpImage *bitmap, float xdpi, float ydpi);
// Our own addition for high-density screens: the bitmap holds its pixels at the ratio, graphics on
// it count in logical pixels (pixels / ratio), and it is drawn at its logical size.
GpStatus GdipBitmapSetDevicePixelRatio(GpImage *bitmap, double ratio);
GpStatus GdipCreateMetafileFromWmf(std::uintptr_t hwmf, bool deleteWmf, const WmfPlaceableFileHeader *header,
                                   GpImage **metafile);
GpStatus GdipRecordMetafileI(HDC referenceHdc, int type, const GpRect *frameRect, int frameUnit,
                             const char16_t *description, GpImage **metafile);

// Paths and regions
GpStatus GdipCreatePath(int fillMode, GpPath **path);
GpStatus GdipDeletePath(GpPath *path);
GpStatus GdipAddPathLine2I(GpPath *path, const GpPoint *points, int count);
GpStatus GdipAddPathPolygonI(GpPath *path, const GpPoint *points, int count);
GpStatus GdipAddPathRectangleI(GpPath *path, int x, int y, int width, int height);
GpStatus GdipClosePathFigure(GpPath *path);
GpStatus GdipStartPathFigure(GpPath *path);
GpStatus GdipWidenPath(GpPath *path, GpPen *pen, const void *matrix, float flatness);
GpStatus GdipCreateRegionRectI(const GpRect *rect, GpRegion **region);
GpStatus GdipCreateRegionPath(GpPath *path, GpRegion **region);
GpStatus GdipCreateRegionHrgn(HRGN hrgn, GpRegion **region);
GpStatus GdipCloneRegion(GpRegion *region, GpRegion **cloneRegion);
GpStatus GdipDeleteRegion(GpRegion *region);
GpStatus GdipGetRegionBounds(GpRegion *region, GpGraphics *graphics, GpRectF *rect);
GpStatus GdipGetRegionHRgn(GpRegion *region, GpGraphics *graphics, HRGN *hrgn);
GpStatus GdipCombineRegionRegion(GpRegion *region, GpRegion *region2, int combineMode);

// Graphics
GpStatus GdipCreateFromHDC(HDC hdc, GpGraphics **graphics);
GpStatus GdipGetImageGraphicsContext(GpImage *image, GpGraphics **graphics);
// Deleting the graphics of a recording ends the recording.
GpStatus GdipDeleteGraphics(GpGraphics *graphics);
GpStatus GdipSetClipRegion(GpGraphics *graphics, GpRegion *region, int combineMode);
GpStatus GdipSetClipRectI(GpGraphics *graphics, int x, int y, int width, int height, int combineMode);
GpStatus GdipResetClip(GpGraphics *graphics);
GpStatus GdipGetClipBounds(GpGraphics *graphics, GpRectF *rect);
GpStatus GdipGetVisibleClipBounds(GpGraphics *graphics, GpRectF *rect);
GpStatus GdipGetDpiX(GpGraphics *graphics, float *dpi);
GpStatus GdipGetDpiY(GpGraphics *graphics, float *dpi);
GpStatus GdipSetPageUnit(GpGraphics *graphics, int unit);
GpStatus GdipGetSmoothingMode(GpGraphics *graphics, int *smoothingMode);
GpStatus GdipSetSmoothingMode(GpGraphics *graphics, int smoothingMode);
GpStatus GdipGetTextRenderingHint(GpGraphics *graphics, int *mode);
GpStatus GdipSetTextRenderingHint(GpGraphics *graphics, int mode);
GpStatus GdipResetWorldTransform(GpGraphics *graphics);
GpStatus GdipRotateWorldTransform(GpGraphics *graphics, float angle, int order);
GpStatus GdipTranslateWorldTransform(GpGraphics *graphics, float dx, float dy, int order);
// A drawing-interface context on the graphics' surface, without antialiasing, until GdipReleaseDC.
GpStatus GdipGetDC(GpGraphics *graphics, HDC *hdc);
GpStatus GdipReleaseDC(GpGraphics *graphics, HDC hdc);
GpStatus GdipDrawLineI(GpGraphics *graphics, GpPen *pen, int x1, int y1, int x2, int y2);
GpStatus GdipDrawLinesI(GpGraphics *graphics, GpPen *pen, const GpPoint *points, int count);
GpStatus GdipDrawPolygonI(GpGraphics *graphics, GpPen *pen, const GpPoint *points, int count);
GpStatus GdipFillPolygonI(GpGraphics *graphics, GpBrush *brush, const GpPoint *points, int count, int fillMode);
GpStatus GdipDrawRectangleI(GpGraphics *graphics, GpPen *pen, int x, int y, int width, int height);
GpStatus GdipFillRectangleI(GpGraphics *graphics, GpBrush *brush, int x, int y, int width, int height);
GpStatus GdipDrawEllipseI(GpGraphics *graphics, GpPen *pen, int x, int y, int width, int height);
GpStatus GdipFillEllipseI(GpGraphics *graphics, GpBrush *brush, int x, int y, int width, int height);
// Angles in degrees, clockwise from the x axis.
GpStatus GdipDrawPieI(GpGraphics *graphics, GpPen *pen, int x, int y, int width, int height, float startAngle,
                      float sweepAngle);
GpStatus GdipFillPieI(GpGraphics *graphics, GpBrush *brush, int x, int y, int width, int height, float startAngle,
                      float sweepAngle);
GpStatus GdipDrawPath(GpGraphics *graphics, GpPen *pen, GpPath *path);
GpStatus GdipDrawImageI(GpGraphics *graphics, GpImage *image, int x, int y);
GpStatus GdipDrawImageRectRectI(GpGraphics *graphics, GpImage *image, int dstx, int dsty, int dstwidth, int dstheight,
                                int srcx, int srcy, int srcwidth, int srcheight, int srcUnit,
                                const GpImageAttributes *attributes, void *callback, void *callbackData);
// An empty layout rectangle anchors the text at its corner by the alignments.
GpStatus GdipDrawString(GpGraphics *graphics, const char16_t *string, int length, const GpFont *font,
                        const GpRectF *layoutRect, const GpStringFormat *format, const GpBrush *brush);
GpStatus GdipMeasureString(GpGraphics *graphics, const char16_t *string, int length, const GpFont *font,
                           const GpRectF *layoutRect, const GpStringFormat *format, GpRectF *boundingBox,
                           int *codepointsFitted, int *linesFilled);

} // namespace GdiPlus
