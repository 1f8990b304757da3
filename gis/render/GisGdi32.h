#pragma once

#include "gis/render/GisGdi.h"
#include "gis/render/GisGdi32Objects.h"

#include <memory>
#include <vector>

// The canvas over the platform's drawing interface (platform/gdi): no antialiasing, raster
// operations, region-based selection, per-pixel blending of semi-transparent layers and the
// non-black merge of the label and chart caches. It draws on a platform canvas: the caller's, one
// made on a device context, a bitmap's (its own when none is given) or a metafile's.
class TGIS_GDI32 : public TGIS_GDI
{
public:
  explicit TGIS_GDI32(TCanvas *canvas);
  // Owns a platform canvas on the device context, whose font resolution is dpi.
  TGIS_GDI32(HDC dc, int dpi);
  // Draws on the bitmap's canvas; nullptr makes and owns a 24-bit bitmap.
  explicit TGIS_GDI32(TBitmap *bitmap);
  // Draws on the metafile's canvas, opening it first when it has none.
  explicit TGIS_GDI32(TGIS_Metafile *metafile);
  ~TGIS_GDI32() override;

  // Properties
  TCanvas *Canvas() const override;
  bool AssignedCanvas() const override;
  bool AssignedCanvasEx() const override;
  HDC Handle() override;
  TRect ClipRect() override;
  bool DrawsOnPixelGrid() override;
  TGIS_Pen32 *Pen() const override;
  TGIS_Brush32 *Brush() const override;
  TGIS_Font32 *Font() const override;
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
  HPEN CreateFontPen();
  HPEN CreateFontPen(TColor color, TPenStyle style, int width);
  void PolyPolylineEx(std::span<const TPoint> points, std::span<const int> parts, int partCount);
  HRGN CreateRectRgn(int x1, int y1, int x2, int y2);
  // Unites region (or, when it is nullptr, the current path as a region) into the full or the
  // inside selection region; nothing when neither full nor selectionOutlineOnly.
  void BuildSelectionRegion(bool selectionOutlineOnly, HRGN region);
  void BuildSelectionRegion(bool selectionOutlineOnly, HRGN region, bool full);

  HRGN RegionSelectedFull() const { return FRgnSelectionFull; }
  void SetRegionSelectedFull(HRGN value) { FRgnSelectionFull = value; }
  HRGN RegionSelectedInside() const { return FRgnSelectionInside; }
  void SetRegionSelectedInside(HRGN value) { FRgnSelectionInside = value; }

protected:
  // Selects the pen for polygons with a round end cap.
  void RoundEndCap();
  // The workers of the overloaded primitives, so that each drawing runs through one virtual call.
  void PolylineSlice(std::span<const TPoint> slice);
  void PolygonPlain(std::span<const TPoint> slice);
  void PolygonExtended(std::span<const TPoint> slice);
  void RectangleInclusive(int x1, int y1, int x2, int y2);
  void FillWithBrush(const TRect &rect);
  void TextInRect(const TRect &rect, int x, int y, const QString &text);
  // A picture stretched into rect through a scratch 24-bit bitmap keyed with the no-colour value.
  void StretchDrawKeyed(const TRect &rect, TGraphic *graphic);
  // Takes the target device's bitmap format, size and font resolution and fills the clip rectangle black.
  void TakeOverDeviceFormat(TGIS_GDI *device);
  // Adds a region to a region handle: the first becomes it, later ones are combined and freed.
  static void AccumulateRegion(HRGN &target, HRGN region, int mode);
  // The 3 by 3 mark around (x, y), widened with the current pen, as a region.
  HRGN MarkRegion(int x, int y);

  TCanvas *FCanvas = nullptr;
  HRGN FRgnSelectionFull = nullptr;
  HRGN FRgnSelectionInside = nullptr;
  std::unique_ptr<TGIS_Pen32> FPen;
  std::unique_ptr<TGIS_Brush32> FBrush;
  std::unique_ptr<TGIS_Font32> FFont;
  std::unique_ptr<TBitmap> FBitmapCache;
  TGIS_Metafile *FMetafile = nullptr;
  bool ownsCanvas = false;
  bool ownsBitmap = false;
  HRGN clip_rgn = nullptr;
  HRGN out_rgn = nullptr;
  int factorA = 0;
  int factorB = 0;
  int cache_prepared = 0;
  // Graphics mode and world transform saved by each SetTransformation, restored by its
  // ResetTransformation (nested calls restore in turn).
  struct TSavedTransform
  {
    int GraphicsMode;
    XFORM Transform;
  };
  std::vector<TSavedTransform> old_xforms;
  bool setTransform = false;

private:
  void Init();
  std::unique_ptr<TCanvas> FOwnCanvas;
  std::unique_ptr<TBitmap> FOwnBitmap;
};
