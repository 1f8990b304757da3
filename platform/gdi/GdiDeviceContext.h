#pragma once

#include "platform/gdi/GdiObjects.h"

#include <QFont>
#include <QPainterPath>
#include <QPoint>
#include <QRegion>
#include <QTransform>

#include <cstdint>
#include <optional>
#include <vector>

class QPainter;

namespace Gdi {

class TSurface;

// What a primitive paints with, so that the painter gets only the pen and brush it needs.
enum class TPaintUse { Outline, Fill, OutlineAndFill, Image, Text };

// The kind of primitive, as far as the background mode goes. Qt draws lines, polylines, polygons
// and rectangles of a solid pen and brush alike on an opaque and a transparent background when no
// transform scales or turns them, and the opaque one takes a slower path through an emulating
// engine; paths and ellipses come out differently on the two, so they keep the mode as set.
enum class TPaintShape { Straight, Any };

// The state of the drawing interface for one surface: the selected pen, brush and font (copies),
// raster mode, background, text colour and alignment, fill mode, brush origin, world transform,
// current position, clip region and the path being recorded. Every primitive applies the state to
// the surface's shared painter before it draws; antialiasing stays off.
class TDeviceContext
{
public:
  // Draws on the surface, which the caller keeps alive; dpi is the resolution it reports.
  TDeviceContext(TSurface *surface, int dpi);
  ~TDeviceContext();
  TDeviceContext(const TDeviceContext &) = delete;
  TDeviceContext &operator=(const TDeviceContext &) = delete;

  TSurface *Surface() const { return FSurface; }
  int Dpi() const { return FDpi; }
  void SetDpi(int dpi) { FDpi = dpi; }

  // The painter with this context's state applied for the use; nullptr when nothing can be drawn
  // (no surface, an empty image, or a pen or brush that paints nothing for the use).
  QPainter *Prepare(TPaintUse use, TPaintShape shape = TPaintShape::Any);
  // The painter with the clip, transform and raster mode only (pen and brush left as they are).
  QPainter *PrepareBare();

  // Selected objects (copies) and the handles they were selected as.
  const TPenObject &Pen() const { return FPens[FPenSlot]; }
  // Copies the pen in, unless it is the one selected or the one selected before it: a dashed line
  // drawn piece by piece in two colours switches between two pens without copying either.
  void SelectPen(const TPenObject &pen);
  TBrushObject Brush;
  TFontObject Font;
  HPEN PenHandle = nullptr;
  HBRUSH BrushHandle = nullptr;
  HFONT FontHandle = nullptr;

  int Rop2 = R2_COPYPEN;
  int BkMode = OPAQUE;
  COLORREF BkColor = RGB(255, 255, 255);
  COLORREF TextColor = 0;
  std::uint32_t TextAlign = TA_LEFT | TA_TOP;
  int PolyFillMode = ALTERNATE;
  QPoint BrushOrigin;
  int GraphicsMode = GM_COMPATIBLE;
  QTransform World;
  QPoint Position;
  // Device coordinates; none means the whole surface.
  std::optional<QRegion> Clip;

  // Path recording: while Recording, primitives add their outlines to RecordedPath instead of
  // drawing; EndPath closes the bracket and leaves the path for the path operations.
  bool Recording = false;
  bool PathClosed = false;
  // A widened path is an outline that may overlap itself: it always fills by winding.
  bool PathWidened = false;
  QPainterPath RecordedPath;

  // Marks the state changed so that the painter is set again on the next draw.
  void Touch() { ++FSerial; }

private:
  // The raster mode, background, pen and brush this context last gave the painter; valid while the
  // surface names this context as its paint owner. Pens and brushes are told apart by serial, 0
  // standing for none.
  struct TPreparedPaint
  {
    int Rop2 = 0;
    bool Opaque = false;
    COLORREF BkColor = 0;
    std::uint64_t PenSerial = 0;
    std::uint64_t BrushSerial = 0;
    std::optional<QPoint> BrushOrigin;
  };

  QPainter *ApplyState();

  TSurface *FSurface;
  int FDpi;
  // The selected pen and the one selected before it.
  TPenObject FPens[2];
  int FPenSlot = 0;
  std::uint64_t FSerial = 1;
  TPreparedPaint FPrepared;
};

// The device context on a surface; DeleteDC frees it.
HDC CreateDC(TSurface *surface, int dpi = 96);
void DeleteDC(HDC dc);
// A context drawing into a recording (a picture) reports itself as a metafile context.
bool IsMetafileDC(HDC dc);
// Whether the context draws aliased onto the surface's own pixels, not recording, with no transform
// but a shift by whole pixels: what a primitive sets there follows from its points alone.
bool DrawsOnPixelGrid(HDC dc);
int GetDeviceCaps(HDC dc, int index);

HPEN SelectObject(HDC dc, HPEN pen);
HBRUSH SelectObject(HDC dc, HBRUSH brush);
HFONT SelectObject(HDC dc, HFONT font);

int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF color);
std::uint32_t SetTextAlign(HDC dc, std::uint32_t flags);
std::uint32_t GetTextAlign(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
bool SetBrushOrgEx(HDC dc, int x, int y, TPoint *previous);
int SetGraphicsMode(HDC dc, int mode);
int GetGraphicsMode(HDC dc);
bool SetWorldTransform(HDC dc, const XFORM &transform);
bool GetWorldTransform(HDC dc, XFORM &transform);
bool MoveToEx(HDC dc, int x, int y, TPoint *previous);
bool GetCurrentPositionEx(HDC dc, TPoint &position);

} // namespace Gdi
