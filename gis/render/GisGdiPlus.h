#pragma once

#include "gis/render/GisGdi.h"
#include "gis/render/GisGdiPlusObjects.h"

#include <functional>
#include <memory>
#include <vector>

class TGIS_GdipBitmap;
class TGIS_GdipGraphics;
class TGIS_GdipGraphicsPath;
class TGIS_GdipMetafile;
class TGIS_GdipRegion;
class TGIS_GdipStringFormat;

// The antialiased canvas over the antialiased layer (GisGdipObjects.h): lines, areas and text with
// antialiasing and alpha. It keeps a platform canvas beside its graphics and falls back to the
// platform's drawing interface, on a device context borrowed from the graphics, for raster-mode
// rubber bands, image lists, bitmap blits and pictures. Selections are rendered into a selection
// bitmap, semi-transparent layers into an alpha bitmap or a recording, and label and chart caches
// into a recording played back once.
//
// Drawing works between AssignCanvas (or a device set-up that makes the graphics) and
// ReleaseCanvas; outside that window the drawing calls have no graphics and draw nothing.
class TGIS_GDIPlus : public TGIS_GDI
{
public:
  explicit TGIS_GDIPlus(TCanvas *canvas);
  // Owns a platform canvas on the device context, whose font resolution is dpi.
  TGIS_GDIPlus(HDC dc, int dpi);
  // Draws on the bitmap's canvas; nullptr makes and owns a 24-bit bitmap.
  explicit TGIS_GDIPlus(TBitmap *bitmap);
  // At 96 dpi on the metafile's canvas; nullptr gives a canvas bound to nothing yet (the label,
  // chart and transparent devices of the viewer).
  explicit TGIS_GDIPlus(TGIS_Metafile *metafile);
  ~TGIS_GDIPlus() override;

  // Properties
  TCanvas *Canvas() const override;
  bool AssignedCanvas() const override;
  bool AssignedCanvasEx() const override;
  HDC Handle() override;
  TRect ClipRect() override;
  TGIS_PenPlus *Pen() const override;
  TGIS_BrushPlus *Brush() const override;
  TGIS_FontPlus *Font() const override;
  TFont *VclFont() const override;
  TBitmap *BitmapSelection() const override;

  // Drawing context
  bool TestCanvas() override;
  bool AssignCanvas() override;
  bool AssignBitmapCanvas() override;
  bool AssignCanvasEx() override;
  void ReleaseCanvas(bool canvasSet) override;
  void ReleaseBitmapCanvas(bool canvasSet) override;
  void ReleaseHandles() override;
  int SetBkMode(int bkMode) override;
  void ResetBrushAndPen() override;

  // Text
  int SetTextAlign(int flags) override;
  int SetHtmlTextAlign(int flags) override;
  int SetPolyFillMode(int polyFillMode) override;
  void SetBrushOrgEx(int x, int y) override;
  bool GetTextMetrics(QChar &breakChar, int &height, int &ascent, bool &trueType) override;
  TSize GetTextExtent(const QString &str) override;
  int TextHeight(const QString &str) override;
  int TextWidth(const QString &str) override;
  void TextOut(int x, int y, const QString &text) override;
  void TextRect(const TRect &rect, int x, int y, const QString &text) override;
  void TextRect(int left, int top, int right, int bottom, int x, int y, const QString &text) override;
  void DrawText(const QString &txt, TRect &rect, int align, double angle, TPoint origin, bool shadow,
                bool draw) override;
  int GetSpace4Underline() override;

  // Areas, pens and brushes
  void FillBackground(const TRect &rect) override;
  void FillRect(const TRect &rect) override;
  void FrameRect(const TRect &rect) override;
  void SetLinePen(TColor color, TPenStyle style, TBitmap *bitmap, TBrushStyle pattern, int width) override;
  void SetLinePen(TColor color, TPenStyle style, TBitmap *bitmap, TBrushStyle pattern, int width,
                  int outlineWidth) override;
  void SetOutlinePen(TColor outlineColor, TPenStyle outlineStyle, TBitmap *outlineBitmap, TBrushStyle outlinePattern,
                     int width) override;
  void SetSelectionPen(int width, TPenStyle style) override;
  void SetSymbolLinePen(TColor color, int width, int size) override;
  void SetFillBrush(TColor color, TBitmap *bitmap, TBrushStyle pattern) override;
  bool SetTransformation(double angle, int dx, int dy) override;
  void ResetTransformation() override;
  void DrawLine(int x1, int y1, int x2, int y2) override;
  void DrawLineEx(int x1, int y1, int x2, int y2) override;
  void Polyline(std::span<const TPoint> points, int count) override;
  void PolylineEx(std::span<const TPoint> points, int offset, int count) override;
  void PolyPolyline(std::span<const TPoint> points, std::span<const int> parts, int partCount) override;
  void PolyPolygon(std::span<const TPoint> points, std::span<const int> parts, int partCount) override;
  void Rectangle(const TRect &rect) override;
  void Rectangle(int x1, int y1, int x2, int y2) override;
  void Ellipse(int x1, int y1, int x2, int y2) override;
  void Polygon(std::span<const TPoint> points) override;
  void Polygon(std::span<const TPoint> points, int count) override;
  void Polygon(std::span<const TPoint> points, int offset, int count) override;
  void PolygonEx(std::span<const TPoint> points, int offset, int count) override;
  void PolygonNew(std::span<const TPoint> points, std::span<const int> parts, int partCount) override;
  void Pie(int centerX, int centerY, int size, double start, double stop) override;

  // Pictures
  void DrawSymbol(const TRect &rect, TGraphic *graphic, bool transparent, double angle, int dx, int dy) override;
  void Draw(int x, int y, TImageList *images, int index) override;
  void Draw(int x, int y, TGraphic *graphic) override;
  void Draw(int x, int y, TGIS_Metafile *metafile, TColor color) override;
  void StretchDraw(const TRect &rect, TGraphic *graphic) override;
  void StretchDraw(int left, int top, int right, int bottom, TGraphic *graphic) override;
  void StretchDraw(const TRect &rect, TGraphic *graphic, double angle, int dx, int dy) override;
  void StretchDrawOnCanvas(const TRect &rect, TObject *bitmap, TColor color) override;
  void StretchDrawSimple(const TRect &rect, TGraphic *graphic) override;
  int AdjustFontSize(int size, int height) override;
  void Print(int x, int y, TGraphic *image) override;

  // Out and clip regions
  void CreateRectOutRgn(int x1, int y1, int x2, int y2) override;
  void SetOutRgn(const TRect &rect) override;
  void FillOutRgn() override;
  void DeleteOutRgn() override;
  void ResetClipRgn() override;
  void SetClipRgn(const TRect &rect) override;
  bool IsClipRgn() override;
  void CreateRectClipRgn(int x1, int y1, int x2, int y2) override;
  void FillClipRgn(const TRect &rect, TBitmap *image) override;
  void DeleteClipRgn() override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void LineToEx(int x, int y) override;
  void DrawCache(const TRect &dest, TGIS_GDI *canvas, const TRect &src, bool always, TColor background) override;

  // Selection
  void InitSelection(TColor color, TBitmap *pattern, bool selectionOutlineOnly, TGIS_Device device) override;
  void FinishSelection() override;
  void BeginPath() override;
  void EndPath() override;
  bool StrokePath() override;
  void WidenPath() override;
  void PolygonPathToRegion(int winding) override;
  void SelectionPolygonPathToRegion(int winding) override;
  void SelectionPolygonOutlinePathToRegion(int outlineWidth, bool markSelected, int x, int y) override;
  void SelectionArcPathToRegion(int width, int x, int y) override;
  void SelectionPointPathToRegion(bool selectionOutlineOnly) override;
  void DrawSelectionRectangle(const TRect &rect, TColor color, bool selectionOutlineOnly) override;
  void DrawSelectionPolylineEx(std::span<const TPoint> points, int offset, int count, int width) override;
  void DrawSelectionPolylineEx(std::span<const TPoint> points, int offset, int count, int outlineWidth,
                               bool markSelected) override;
  void DrawSelectionPolygonEx(std::span<const TPoint> points, int offset, int count, int winding,
                              bool filled) override;
  void CreateSelectionRegion() override;
  void DrawSelectionRegion(const TRect &rect) override;
  void DeleteSelectionRegion(const TRect &rect) override;
  void DrawPolygonWithRegions(std::span<const TPoint> points, int offset, int count, int winding) override;
  void SelectPolygonWithRegions(std::span<const TPoint> points, int offset, int count, int winding) override;
  bool InvalidateRect(HWND handle, const TRect &rect, bool erase) override;
  bool InvalidateRect(HWND handle, bool erase) override;
  bool DrawSelection() override;
  bool DrawSelectionEx() override;
  void FillSelection(TColor color) override;
  void FillSelection(TBitmap *pattern, const TRect &rect, bool setClipRgn) override;
  void ResetSelection() override;
  void BuildSelectionRegion(bool selectionOutlineOnly) override;
  void BuildSelectionRegion(bool selectionOutlineOnly, bool full) override;

  // Clipping
  void ResetClip() override;
  void SetClip(const TRect &rect) override;
  void SetClipEx(const TRect &rect) override;
  void IntersectClip(const TRect &rect) override;
  void IntersectClipEx(const TRect &rect) override;
  int GetClipBox(TRect &rect) override;
  int GetClipBoxEx(TRect &rect) override;
  void SetClipRect(const TRect &clip) override;
  int GetRgnBox(HRGN rgn, TRect &rect) override;
  void Lock() override;
  void Unlock() override;

  // Rubber bands
  void DrawRectangleFrame(int x1, int y1, int x2, int y2) override;
  void DrawEllipseFrame(int x1, int y1, int x2, int y2) override;
  void DrawLineFrame(int x1, int y1, int x2, int y2) override;
  void StartZooming() override;
  void DrawZoomingFrame(HWND hwnd, int x1, int y1, int x2, int y2) override;
  void DrawZoomingLine(HWND hwnd, int x1, int y1, int x2, int y2) override;

  // Bitmaps and devices
  int StretchDIBits(int destX, int destY, int destWidth, int destHeight, int srcX, int srcY, int srcWidth,
                    int srcHeight, const void *bits, BITMAPINFO &bitsInfo, std::uint32_t usage,
                    std::uint32_t rop) override;
  void DrawEditingLines(std::span<const TPoint> points, std::span<const int> parts, int partCount) override;
  TBitmap *GetBitmap() override;
  void ReleaseBitmap(TObject *bitmap) override;
  TObject *StartBitmapEdition() override;
  void SaveBitmap(TObject *bitmap, bool redraw) override;
  HBITMAP GetHBitmap() override;
  bool PrepareGhostDevice(TGIS_GDI *device, int clientWidth, int clientHeight, const TGIS_Extent &oldExtent,
                          const TGIS_Extent &extent) override;
  void CleanGhostDevice() override;
  void SetGhostFormat(int width, int height) override;
  void LockTransparent(TGIS_GDI *device, int factorA, int factorB, TColor color) override;
  void UnlockTransparent(TGIS_GDI *device) override;
  void PrepareCache(TGIS_GDI *device) override;
  void PostCache(TGIS_GDI *device) override;
  void LockCache(TGIS_GDI *device) override;
  void InitCopyCache() override;
  void AssignCopyCache(bool assign) override;

  // Further operations of this back end
  TGIS_GdipPen *CreateFontPen();
  TGIS_GdipPen *CreateFontPen(TColor color, TPenStyle style, int width);
  void PolyPolylineEx(std::span<const TPoint> points, std::span<const int> parts, int partCount);
  HRGN CreateRectRgn(int x1, int y1, int x2, int y2);
  // Unites region into the full or the inside selection region (made as an empty rectangle when
  // missing); nothing when neither full nor selectionOutlineOnly.
  void BuildSelectionRegion(bool selectionOutlineOnly, TGIS_GdipRegion *region);
  void BuildSelectionRegion(bool selectionOutlineOnly, TGIS_GdipRegion *region, bool full);
  // This device's src rectangle stretched into dest on the canvas, unless free is False and every
  // pixel of this device's bitmap is color.
  void CopyRectangle(const TRect &dest, TCanvas *canvas, const TRect &src, TColor color, bool free);

  TGIS_GdipRegion *RegionSelectedFull() const { return FRgnSelectionFull.get(); }
  TGIS_GdipRegion *RegionSelectedInside() const { return FRgnSelectionInside.get(); }
  TGIS_GdipGraphics *Graphics() const { return FGraphics.get(); }

private:
  struct TSelectionState
  {
    bool something = false;
    TColor color = 0;
    TPenStyle penStyle = psSolid;
    int penWidth = 1;
    int penCap = 0;
    int penJoin = 0;
    bool outlineOnly = false;
    std::shared_ptr<TBitmap> bmp;
    std::shared_ptr<TBitmap> bmpInside;
    // The size of the two bitmaps a selection started and has not made yet: they are made by the
    // first selected shape, so that a drawing without one allocates and fills none.
    bool bmpPending = false;
    int bmpWidth = 0;
    int bmpHeight = 0;
    bool antiAlias = true;
  };

  void Init(int dpi);
  // Makes the graphics on the device context with the canvas's drawing settings.
  void MakeGraphics(HDC dc, const TRect &clip);
  // The clip rectangle by the platform's rule (no graphics).
  TRect PlatformClipRect();
  // The workers of the overloaded primitives, so that each drawing runs through one virtual call.
  void DrawLinesWith(TGIS_GdipPen *pen, std::span<const TPoint> points);
  void FillAndOutline(TGIS_GdipBrush *brush, TGIS_GdipPen *pen, std::span<const TPoint> points);
  void PolylineSlice(std::span<const TPoint> slice);
  void PolygonPlain(std::span<const TPoint> slice);
  void PolygonExtended(std::span<const TPoint> slice, bool outlineInBrushColour);
  void RectangleInclusive(int x1, int y1, int x2, int y2);
  void FillWithBrush(const TRect &rect, bool smooth);
  void TextInRect(const TRect &rect, int x, int y, const QString &text);
  std::vector<TPoint> JoinedRings(std::span<const TPoint> points, std::span<const int> parts, int partCount);
  // Pictures through the platform canvas on Handle.
  void WithPlatformCanvas(const std::function<void(TCanvas &)> &draw);
  void StretchDrawKeyed(const TRect &rect, TGraphic *graphic);
  void DrawGdipBitmapKeyed(TGIS_GdipBitmap &bitmap, const TRect &rect, bool keyed, double angle, int dx, int dy);
  // Rubber bands with the platform's pens on the borrowed device context.
  void RubberBand(const std::function<void(HDC)> &draw, bool geometric);
  // The graphics clip restored to the active out or clip region, else to what the canvas set last.
  void RestoreClip();
  void ClipTo(std::unique_ptr<TGIS_GdipRegion> region);
  void ClipToRegion(std::unique_ptr<TGIS_GdipRegion> region);
  void EndRegionClip();
  // Regions
  std::unique_ptr<TGIS_GdipRegion> PathRegion();
  void Accumulate(std::unique_ptr<TGIS_GdipRegion> &target, std::unique_ptr<TGIS_GdipRegion> region, int winding);
  static std::unique_ptr<TGIS_GdipRegion> United(TGIS_GdipRegion *a, TGIS_GdipRegion *b, TGIS_GdipGraphics *g);
  std::unique_ptr<TGIS_GdipRegion> MarkRegion(int x, int y);
  // Selection bitmap drawing
  TColor SelectionColor(TColor color) const;
  // The selection bitmap's device context, the two bitmaps made at the first call of a selection.
  HDC SelectionDC();
  void TakeOverSelection(TGIS_GDIPlus *source);
  // Device set-ups
  void StartRecording(TCanvas *canvas, int width, int height);
  void PlayRecording(TCanvas *canvas);

  TCanvas *FCanvas = nullptr;
  std::unique_ptr<TGIS_GdipGraphics> FGraphics;
  HDC FHandle = nullptr;
  std::unique_ptr<TGIS_GdipRegion> FRgnSelectionFull;
  std::unique_ptr<TGIS_GdipRegion> FRgnSelectionInside;
  std::unique_ptr<TGIS_PenPlus> FPen;
  std::unique_ptr<TGIS_BrushPlus> FBrush;
  std::unique_ptr<TGIS_FontPlus> FFont;
  std::unique_ptr<TGIS_GdipBitmap> FBitmapNative;
  // FBitmapNative's size in logical pixels.
  TPoint FTransparentSize{};
  std::unique_ptr<TBitmap> FBitmapCache;
  std::shared_ptr<TBitmap> FBitmapSelection;
  int FSourceTransparency = 100;
  TColor FTransparencyColor = 0;
  std::unique_ptr<TGIS_GdipMetafile> FMetafile;
  bool ownsCanvas = false;
  bool ownsBitmap = false;
  TRect initialClipRect = {0, 0, 0, 0};
  std::unique_ptr<TGIS_GdipGraphicsPath> graphicsPath;
  std::unique_ptr<TGIS_GdipRegion> clip_rgn;
  std::unique_ptr<TGIS_GdipRegion> out_rgn;
  HRGN sel_rgn = nullptr;
  bool canvas_set = false;
  int cache_prepared = 0;
  bool setTransform = false;
  std::uint32_t old_alignment = 0;
  std::unique_ptr<TGIS_GdipStringFormat> string_format;
  int factorA = 100;
  TSelectionState selectionState;
  // What the canvas last set as the graphics clip (nil: none), to put back after a temporary one.
  std::unique_ptr<TGIS_GdipRegion> FClip;
  // The clip of an active out or clip region, which lasts until that region is deleted: a shape
  // fills within its rings this way, and the shapes drawn after it must not stay confined to them.
  std::unique_ptr<TGIS_GdipRegion> FRegionClip;
  std::unique_ptr<TCanvas> FOwnCanvas;
  std::unique_ptr<TBitmap> FOwnBitmap;
  TGIS_Metafile *FTargetMetafile = nullptr;
};
