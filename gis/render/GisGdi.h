#pragma once

#include "gis/core/GisBaseObject.h"
#include "gis/core/GisTypes.h"
#include "gis/render/GisGdiState.h"
#include "gis/core/GisViewerTypes.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/rtl/Color.h"
#include "platform/rtl/Graphics.h"

#include <QString>

#include <cstdint>
#include <span>

class TBitmap;
class TCanvas;
class TFont;
class TGraphic;
class TGIS_Metafile;
class TImageList;
class TObject;

// The canvas every drawing of the kernel goes through: pixel-coordinate primitives, text, pictures,
// clipping and regions, selection rendering and the off-screen devices the viewer uses for cached,
// transparent and label drawing. TGIS_GDI32 draws with the platform's drawing interface (no
// antialiasing), TGIS_GDIPlus with antialiasing and alpha; callers choose one through the factories
// (GisGdiFactories.h) and never depend on which one they got.
//
// Coordinates are device pixels, rectangles TRect, angles radians unless said otherwise. Point
// operations take the points with an offset and a count where the slice matters. The virtual
// operations are declared in their fixed order.
class TGIS_GDI : public TGIS_ObjectDisposable
{
public:
  TGIS_GDI();
  ~TGIS_GDI() override;

  // Colour of the zoom rubber band and zoom line.
  TColor ZoomingColor() const { return FZoomingColor; }
  void SetZoomingColor(TColor value) { FZoomingColor = value; }
  // Factor the GDI+ back end applies to font sizes (1 when device and canvas resolutions agree).
  float AdjustFactor() const { return FAdjustFactor; }

  // Properties ------------------------------------------------------------------------------------
  // The platform canvas drawn on (nil for an unbound GDI+ device).
  virtual TCanvas *Canvas() const = 0;
  virtual bool AssignedCanvas() const = 0;
  virtual bool AssignedCanvasEx() const = 0;
  virtual HDC Handle() = 0;
  virtual TRect ClipRect() = 0;
  virtual TGIS_Pen *Pen() const = 0;
  virtual TGIS_Brush *Brush() const = 0;
  virtual TGIS_Font *Font() const = 0;
  virtual TFont *VclFont() const = 0;
  // Right minus left of ClipRect plus 1, and bottom minus top plus 1.
  virtual int Width();
  virtual int Height();
  // The size of the bitmap drawn on (0 without one); setting it resizes that bitmap.
  virtual int BitmapWidth() const;
  virtual void SetBitmapWidth(int value);
  virtual int BitmapHeight() const;
  virtual void SetBitmapHeight(int value);
  // The bitmap drawn on, when the canvas draws on one.
  virtual TObject *InternalBitmap() const;
  virtual TBitmap *VclBitmap() const;
  TBitmap *Bitmap() const { return FBitmap; }
  virtual TBitmap *BitmapSelection() const = 0;

  // Drawing context -------------------------------------------------------------------------------
  virtual bool TestCanvas() = 0;
  virtual bool AssignCanvas() = 0;
  virtual bool AssignBitmapCanvas() = 0;
  virtual bool AssignCanvasEx() = 0;
  virtual void ReleaseCanvas(bool canvasSet) = 0;
  virtual void ReleaseBitmapCanvas(bool canvasSet) = 0;
  virtual void ReleaseHandles() = 0;
  virtual int SetBkMode(int bkMode) = 0;
  virtual void ResetBrushAndPen() = 0;

  // Text ------------------------------------------------------------------------------------------
  // Flags: left 0, right 2, centre 6; top 0, bottom 8, baseline 24.
  virtual int SetTextAlign(int flags) = 0;
  virtual int SetHtmlTextAlign(int flags) = 0;
  virtual int SetPolyFillMode(int polyFillMode) = 0;
  virtual void SetBrushOrgEx(int x, int y) = 0;
  virtual bool GetTextMetrics(QChar &breakChar, int &height, int &ascent, bool &trueType) = 0;
  virtual TSize GetTextExtent(const QString &str) = 0;
  virtual int TextHeight(const QString &str) = 0;
  virtual int TextWidth(const QString &str) = 0;
  virtual void TextOut(int x, int y, const QString &text) = 0;
  virtual void TextRect(const TRect &rect, int x, int y, const QString &text) = 0;
  virtual void TextRect(int left, int top, int right, int bottom, int x, int y, const QString &text) = 0;
  // Markup text laid out in the rectangle, turned by angle about origin; without draw only
  // measured, the bounding box returned in rect.
  virtual void DrawText(const QString &txt, TRect &rect, int align, double angle, TPoint origin, bool shadow,
                        bool draw) = 0;
  virtual int GetSpace4Underline() = 0;

  // Areas, pens and brushes -----------------------------------------------------------------------
  virtual void FillBackground(const TRect &rect) = 0;
  virtual void FillRect(const TRect &rect) = 0;
  virtual void FrameRect(const TRect &rect) = 0;
  virtual void SetLinePen(TColor color, TPenStyle style, TBitmap *bitmap, TBrushStyle pattern, int width) = 0;
  virtual void SetLinePen(TColor color, TPenStyle style, TBitmap *bitmap, TBrushStyle pattern, int width,
                          int outlineWidth) = 0;
  virtual void SetOutlinePen(TColor outlineColor, TPenStyle outlineStyle, TBitmap *outlineBitmap,
                             TBrushStyle outlinePattern, int width) = 0;
  virtual void SetSelectionPen(int width, TPenStyle style) = 0;
  virtual void SetSymbolLinePen(TColor color, int width, int size) = 0;
  virtual void SetFillBrush(TColor color, TBitmap *bitmap, TBrushStyle pattern) = 0;
  // Whether thin lines go straight onto the pixel grid (aliased, not scaled or turned, not recorded):
  // then the pixels a line sets lie by its end points, and the drawing order of lines matters only
  // where they meet.
  virtual bool DrawsOnPixelGrid() { return false; }
  // Radians, clockwise on screen, about the new origin (dx, dy).
  virtual bool SetTransformation(double angle, int dx, int dy) = 0;
  virtual void ResetTransformation() = 0;
  virtual void DrawLine(int x1, int y1, int x2, int y2) = 0;
  virtual void DrawLineEx(int x1, int y1, int x2, int y2) = 0;
  virtual void Polyline(std::span<const TPoint> points, int count) = 0;
  virtual void PolylineEx(std::span<const TPoint> points, int offset, int count) = 0;
  virtual void PolyPolyline(std::span<const TPoint> points, std::span<const int> parts, int partCount) = 0;
  virtual void PolyPolygon(std::span<const TPoint> points, std::span<const int> parts, int partCount) = 0;
  virtual void Rectangle(const TRect &rect) = 0;
  virtual void Rectangle(int x1, int y1, int x2, int y2) = 0;
  virtual void Ellipse(int x1, int y1, int x2, int y2) = 0;
  virtual void Polygon(std::span<const TPoint> points) = 0;
  virtual void Polygon(std::span<const TPoint> points, int count) = 0;
  virtual void Polygon(std::span<const TPoint> points, int offset, int count) = 0;
  virtual void PolygonEx(std::span<const TPoint> points, int offset, int count) = 0;
  virtual void PolygonNew(std::span<const TPoint> points, std::span<const int> parts, int partCount) = 0;
  // A sector of diameter size; angles clockwise from straight up.
  virtual void Pie(int centerX, int centerY, int size, double start, double stop) = 0;

  // Pictures --------------------------------------------------------------------------------------
  virtual void DrawSymbol(const TRect &rect, TGraphic *graphic, bool transparent, double angle, int dx, int dy) = 0;
  virtual void Draw(int x, int y, TImageList *images, int index) = 0;
  virtual void Draw(int x, int y, TGraphic *graphic) = 0;
  virtual void Draw(int x, int y, TGIS_Metafile *metafile, TColor color) = 0;
  virtual void StretchDraw(const TRect &rect, TGraphic *graphic) = 0;
  virtual void StretchDraw(int left, int top, int right, int bottom, TGraphic *graphic) = 0;
  virtual void StretchDraw(const TRect &rect, TGraphic *graphic, double angle, int dx, int dy) = 0;
  virtual void StretchDrawOnCanvas(const TRect &rect, TObject *bitmap, TColor color) = 0;
  virtual void StretchDrawSimple(const TRect &rect, TGraphic *graphic) = 0;
  virtual int AdjustFontSize(int size, int height) = 0;
  virtual void Print(int x, int y, TGraphic *image) = 0;

  // Out and clip regions --------------------------------------------------------------------------
  virtual void CreateRectOutRgn(int x1, int y1, int x2, int y2) = 0;
  virtual void SetOutRgn(const TRect &rect) = 0;
  virtual void FillOutRgn() = 0;
  virtual void DeleteOutRgn() = 0;
  virtual void ResetClipRgn() = 0;
  virtual void SetClipRgn(const TRect &rect) = 0;
  virtual bool IsClipRgn() = 0;
  virtual void CreateRectClipRgn(int x1, int y1, int x2, int y2) = 0;
  virtual void FillClipRgn(const TRect &rect, TBitmap *image) = 0;
  virtual void DeleteClipRgn() = 0;
  virtual void MoveTo(int x, int y) = 0;
  virtual void LineTo(int x, int y) = 0;
  virtual void LineToEx(int x, int y) = 0;
  virtual void DrawCache(const TRect &dest, TGIS_GDI *canvas, const TRect &src, bool always, TColor background) = 0;

  // Selection -------------------------------------------------------------------------------------
  virtual void InitSelection(TColor color, TBitmap *pattern, bool selectionOutlineOnly, TGIS_Device device) = 0;
  virtual void FinishSelection() = 0;
  virtual void BeginPath() = 0;
  virtual void EndPath() = 0;
  virtual bool StrokePath() = 0;
  virtual void WidenPath() = 0;
  virtual void PolygonPathToRegion(int winding) = 0;
  virtual void SelectionPolygonPathToRegion(int winding) = 0;
  virtual void SelectionPolygonOutlinePathToRegion(int outlineWidth, bool markSelected, int x, int y) = 0;
  virtual void SelectionArcPathToRegion(int width, int x, int y) = 0;
  virtual void SelectionPointPathToRegion(bool selectionOutlineOnly) = 0;
  virtual void DrawSelectionRectangle(const TRect &rect, TColor color, bool selectionOutlineOnly) = 0;
  virtual void DrawSelectionPolylineEx(std::span<const TPoint> points, int offset, int count, int width) = 0;
  virtual void DrawSelectionPolylineEx(std::span<const TPoint> points, int offset, int count, int outlineWidth,
                                       bool markSelected) = 0;
  virtual void DrawSelectionPolygonEx(std::span<const TPoint> points, int offset, int count, int winding,
                                      bool filled) = 0;
  virtual void CreateSelectionRegion() = 0;
  virtual void DrawSelectionRegion(const TRect &rect) = 0;
  virtual void DeleteSelectionRegion(const TRect &rect) = 0;
  virtual void DrawPolygonWithRegions(std::span<const TPoint> points, int offset, int count, int winding) = 0;
  virtual void SelectPolygonWithRegions(std::span<const TPoint> points, int offset, int count, int winding) = 0;
  virtual bool InvalidateRect(HWND handle, const TRect &rect, bool erase) = 0;
  virtual bool InvalidateRect(HWND handle, bool erase) = 0;
  virtual bool DrawSelection() = 0;
  virtual bool DrawSelectionEx() = 0;
  virtual void FillSelection(TColor color) = 0;
  virtual void FillSelection(TBitmap *pattern, const TRect &rect, bool setClipRgn) = 0;
  virtual void ResetSelection() = 0;
  virtual void BuildSelectionRegion(bool selectionOutlineOnly) = 0;
  virtual void BuildSelectionRegion(bool selectionOutlineOnly, bool full) = 0;

  // Clipping --------------------------------------------------------------------------------------
  virtual void ResetClip() = 0;
  virtual void SetClip(const TRect &rect) = 0;
  virtual void SetClipEx(const TRect &rect) = 0;
  virtual void IntersectClip(const TRect &rect) = 0;
  virtual void IntersectClipEx(const TRect &rect) = 0;
  virtual int GetClipBox(TRect &rect) = 0;
  virtual int GetClipBoxEx(TRect &rect) = 0;
  virtual void SetClipRect(const TRect &clip) = 0;
  virtual int GetRgnBox(HRGN rgn, TRect &rect) = 0;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;

  // Rubber bands ----------------------------------------------------------------------------------
  virtual void DrawRectangleFrame(int x1, int y1, int x2, int y2) = 0;
  virtual void DrawEllipseFrame(int x1, int y1, int x2, int y2) = 0;
  virtual void DrawLineFrame(int x1, int y1, int x2, int y2) = 0;
  virtual void StartZooming() = 0;
  virtual void DrawZoomingFrame(HWND hwnd, int x1, int y1, int x2, int y2) = 0;
  virtual void DrawZoomingLine(HWND hwnd, int x1, int y1, int x2, int y2) = 0;

  // Bitmaps and devices ---------------------------------------------------------------------------
  virtual int StretchDIBits(int destX, int destY, int destWidth, int destHeight, int srcX, int srcY, int srcWidth,
                            int srcHeight, const void *bits, BITMAPINFO &bitsInfo, std::uint32_t usage,
                            std::uint32_t rop) = 0;
  virtual void DrawEditingLines(std::span<const TPoint> points, std::span<const int> parts, int partCount) = 0;
  virtual TBitmap *GetBitmap() = 0;
  virtual void ReleaseBitmap(TObject *bitmap) = 0;
  virtual TObject *StartBitmapEdition() = 0;
  virtual void SaveBitmap(TObject *bitmap, bool redraw) = 0;
  virtual HBITMAP GetHBitmap() = 0;
  virtual bool PrepareGhostDevice(TGIS_GDI *device, int clientWidth, int clientHeight, const TGIS_Extent &oldExtent,
                                  const TGIS_Extent &extent) = 0;
  virtual void CleanGhostDevice() = 0;
  virtual void SetGhostFormat(int width, int height) = 0;
  virtual void LockTransparent(TGIS_GDI *device, int factorA, int factorB, TColor color) = 0;
  virtual void UnlockTransparent(TGIS_GDI *device) = 0;
  virtual void PrepareCache(TGIS_GDI *device) = 0;
  virtual void PostCache(TGIS_GDI *device) = 0;
  virtual void LockCache(TGIS_GDI *device) = 0;
  virtual void InitCopyCache() = 0;
  virtual void AssignCopyCache(bool assign) = 0;

protected:
  // The state changes of the pen and brush setters, the same for every back end: the line pen
  // (style, log brush from the bitmap or the pattern, width, colour, the end cap; clear at width 0)
  // and the fill brush (the bitmap as pattern, else the style; then the colour).
  void ApplyLinePen(TColor color, TPenStyle style, TBitmap *bitmap, TBrushStyle pattern, int width, int endCap);
  void ApplySymbolLinePen(TColor color, int width, int size);
  void ApplyFillBrush(TColor color, TBitmap *bitmap, TBrushStyle pattern);

  TColor FZoomingColor = clRed;
  float FAdjustFactor = 1.0f;
  // The bitmap drawn on (owned or not, as each back end's constructor says).
  TBitmap *FBitmap = nullptr;
};
