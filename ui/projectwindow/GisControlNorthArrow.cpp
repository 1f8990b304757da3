/*
 * Draws a north arrow as a symbol turned by the angle at which north appears at the viewer's
 * centre. Construction reads the built-in pictures into memory, and each drawing then picks a
 * symbol, computes the angle from the viewer's coordinate system and paints the symbol in two
 * colours. Whatever goes wrong on the way has a fallback: a glyph replaces a picture that cannot
 * be had, and an angle of 0 replaces one that cannot be computed. Drawings share one lock unless
 * the control is free-threaded.
 */
#include "ui/projectwindow/GisControlNorthArrow.h"

#include "gis/core/GisLogging.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisThreadClass.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/render/GisGdi.h"
#include "gis/render/GisGdiState.h"
#include "gis/render/GisSymbols.h"
#include "gis/core/GisTypesUI.h"
#include "gis/viewer/GisViewer.h"
#include "platform/resources/ResourceStream.h"
#include "platform/rtl/MemoryStream.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

const QString SvgResourceType = QStringLiteral("SVG");
// Drawn when no picture can be had.
const QString FallbackSymbolName = QStringLiteral("Wingdings:225:NORMAL");
// The step north, in radians of latitude, that shows where north lies (about 6 m).
constexpr double NorthStep = 1e-6;

bool IsFinitePoint(const TGIS_Point &_ptg)
{
  return std::isfinite(_ptg.X) && std::isfinite(_ptg.Y);
}

// A system that tells no validity area is taken as valid everywhere.
bool IsWithinValidity(const TGIS_Point &_ptg, const TGIS_Extent &_validity)
{
  if (GisIsNoExtent(_validity))
    return true;
  return _ptg.X >= _validity.XMin && _ptg.X <= _validity.XMax && _ptg.Y >= _validity.YMin && _ptg.Y <= _validity.YMax;
}

} // namespace

TGIS_ControlNorthArrow::TGIS_ControlNorthArrow(QWidget *_owner) : TGIS_ViewerAddOnControl(_owner)
{
  InitArrowDefaults();
}

TGIS_ControlNorthArrow::TGIS_ControlNorthArrow(bool _createbmp)
    : TGIS_ViewerAddOnControl(_createbmp, QStringLiteral("TGIS_ControlNorthArrow.Create"))
{
  InitArrowDefaults();
}

// BeginDestroy is called here rather than left to the base destructor, by which time the members
// and overrides of this class are already gone.
TGIS_ControlNorthArrow::~TGIS_ControlNorthArrow()
{
  BeginDestroy();
}

void TGIS_ControlNorthArrow::InitArrowDefaults()
{
  FColor1 = clBlack;
  FColor2 = clBlack;
  LoadSymbolStreams();
  FSymbol = 0;
}

// A function-local static gives one lock to all arrows, not one per control, and its creation is
// thread-safe.
TGIS_ThreadClass &TGIS_ControlNorthArrow::SharedDrawLock() const
{
  static TGIS_ThreadClass lock;
  return lock;
}

void TGIS_ControlNorthArrow::SetColor1(TColor _value)
{
  FColor1 = _value;
  UpdateAfterChange();
}

void TGIS_ControlNorthArrow::SetColor2(TColor _value)
{
  FColor2 = _value;
  UpdateAfterChange();
}

void TGIS_ControlNorthArrow::SetPath(const QString &_value)
{
  FPath = _value;
  UpdateAfterChange();
}

void TGIS_ControlNorthArrow::SetSymbol(int _value)
{
  // With 12 pictures, 20 becomes 11 and -3 becomes 0. The lower bound is applied last, so an empty
  // list gives 0 rather than -1.
  FSymbol = std::max(0, std::min(_value, SymbolCount() - 1));
  UpdateAfterChange();
}

void TGIS_ControlNorthArrow::UpdateAfterChange()
{
  if (GIS_Viewer())
    GIS_Viewer()->Update();
  else
    Update();
}

double TGIS_ControlNorthArrow::NorthAngle(const TGIS_Viewer &_viewer)
{
  // North is where a point a small step north of the centre's map point lands on the screen. Raw
  // longitude and latitude differences would tell it only for maps in plain degrees.
  if (_viewer.IsEmpty())
    return 0;
  TGIS_CSCoordinateSystem *cs = _viewer.CS();
  if (!cs || cs->EPSG() == 0)
    return 0;
  try {
    const TGIS_Point centre{double(_viewer.ClientWidth() / 2), double(_viewer.ClientHeight() / 2)};
    // The map's rotation is taken out before the conversion, since the coordinate system knows
    // only unrotated coordinates; it is put back on both points before they return to the screen.
    const TGIS_Point a = _viewer.UnrotatedPoint(_viewer.ScreenToMapEx(centre));
    const TGIS_Point aWgs = cs->ToWGS(a);
    // Closer to the pole than one step, the second point would lie beyond latitude pi/2, where no
    // north is left to point to.
    if (cs->Error() != 0 || !IsFinitePoint(aWgs) || std::abs(aWgs.Y) >= M_PI / 2 - NorthStep)
      return 0;
    if (!IsWithinValidity(aWgs, cs->ValidityExtentWGS()))
      return 0;
    const TGIS_Point b = cs->FromWGS({aWgs.X, aWgs.Y + NorthStep});
    if (cs->Error() != 0 || !IsFinitePoint(b))
      return 0;
    // Screen positions stay fractional: on a small-scale map the step is far less than a pixel,
    // and whole pixels would make both points coincide. Two equal points have no direction and
    // give 0 below.
    const TGIS_Point screenA = _viewer.MapToScreenEx(_viewer.RotatedPoint(a));
    const TGIS_Point screenB = _viewer.MapToScreenEx(_viewer.RotatedPoint(b));
    const double dx = screenB.X - screenA.X;
    const double dy = screenB.Y - screenA.Y;
    if (!std::isfinite(dx) || !std::isfinite(dy) || (dx == 0 && dy == 0))
      return 0;
    // Screen rows grow downward: straight up is -dy.
    return std::atan2(dx, -dy);
  } catch (const std::exception &) {
    return 0;
  }
}

const std::vector<QString> &TGIS_ControlNorthArrow::SymbolResourceNames()
{
  static const std::vector<QString> names = {
      QStringLiteral("NORTHARROW_00"), QStringLiteral("NORTHARROW_01"), QStringLiteral("NORTHARROW_02"),
      QStringLiteral("NORTHARROW_10"), QStringLiteral("NORTHARROW_11"), QStringLiteral("NORTHARROW_12"),
      QStringLiteral("NORTHARROW_20"), QStringLiteral("NORTHARROW_21"), QStringLiteral("NORTHARROW_22"),
      QStringLiteral("NORTHARROW_30"), QStringLiteral("NORTHARROW_31"), QStringLiteral("NORTHARROW_32")};
  return names;
}

void TGIS_ControlNorthArrow::LoadSymbolStreams()
{
  lstSymbolStreams.clear();
  // A picture that fails to load still takes its place as an empty entry, so an index into the
  // streams keeps matching the index into the names, and SymbolCount stays the same.
  for (const QString &name : SymbolResourceNames()) {
    try {
      lstSymbolStreams.push_back(ReadResource(name, SvgResourceType));
    } catch (const EResNotFound &_error) {
      // A missing picture draws the fallback glyph.
      qCWarning(GisLog).noquote() << _error.Message();
      lstSymbolStreams.emplace_back();
    }
  }
}

// A Path takes precedence over the built-in picture. An empty stream or a null from Prepare ends
// at the fallback glyph, so a bad Path is not replaced by the picture chosen in Symbol.
TGIS_SymbolAbstract *TGIS_ControlNorthArrow::CurrentSymbol()
{
  TGIS_SymbolList *symbols = GlobalSymbolList();
  TGIS_SymbolAbstract *symbol = nullptr;
  if (FPath.isEmpty()) {
    if (FSymbol >= 0 && FSymbol < SymbolCount() && !lstSymbolStreams[FSymbol].isEmpty()) {
      const QByteArray &picture = lstSymbolStreams[FSymbol];
      TMemoryStream stream;
      stream.Write(picture.constData(), int32_t(picture.size()));
      // Writing leaves the position at the end; without the rewind a reader would find nothing.
      stream.Seek(0, soBeginning);
      symbol = symbols->Prepare(QStringLiteral("priv://northarrowres_%1.svg").arg(FSymbol), &stream);
    }
  } else {
    symbol = symbols->Prepare(FPath);
  }
  return symbol ? symbol : symbols->Prepare(FallbackSymbolName);
}

void TGIS_ControlNorthArrow::DrawContent(TGIS_GDI *_canvas, const TRect &_rect, double)
{
  // A free-threaded control draws without the lock; the others take turns, because they draw
  // through the global symbol list.
  if (FreeThread()) {
    DrawArrow(_canvas, _rect);
    return;
  }
  std::lock_guard lock(SharedDrawLock());
  DrawArrow(_canvas, _rect);
}

void TGIS_ControlNorthArrow::DrawArrow(TGIS_GDI *_canvas, const TRect &_rect)
{
  TGIS_Viewer *viewer = GIS_Viewer();
  if (!viewer)
    return;
  _canvas->SetClip(_rect);
  _canvas->Brush()->SetStyle(bsSolid);
  _canvas->Brush()->SetColor(ColorToRGB(Color()));
  // The background is left out when drawing into a device, so what is already there shows around
  // the arrow.
  if (!DrawingIntoDevice())
    _canvas->FillRect(_rect);

  const int w = _rect.Right - _rect.Left;
  const int h = _rect.Bottom - _rect.Top;
  // The symbol takes eight ninths of the shorter side, leaving a margin: a 90 by 45 rectangle
  // gives 40. Multiplying before dividing matters, as 8 / 9 alone is 0 in integers.
  const int size = std::min(w, h) * 8 / 9;
  if (size > 0) {
    if (TGIS_SymbolAbstract *symbol = CurrentSymbol()) {
      const double angle = viewer->IsEmpty() ? 0 : NorthAngle(*viewer);
      // Prepare, Draw and Unprepare belong together in this order: size, colours and angle are set
      // for this one drawing and released after it.
      symbol->Prepare(viewer, -size, FColor1, FColor2, angle, 0, gisLabelPositionMiddleCenter, true, _canvas);
      symbol->Draw(_rect.Left + w / 2, _rect.Top + h / 2);
      symbol->Unprepare();
    }
  }
  _canvas->ResetClip();
}
