/*
 * Draws a scale bar: a row of segments in alternating colours with its length written below. A
 * drawing takes the scale, resolution and text height, and Layout turns them into a rounded
 * length, its label and its pixel position without touching the canvas. DrawScale then paints that
 * result and leaves the canvas font as it found it. The unit starts from the measurement system in
 * force when the control is made. With a coordinate system the unit adapts to the length; without
 * one the label is a bare number.
 */
#include "ui/projectwindow/GisControlScale.h"

#include "gis/core/GisThreadClass.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsUnits.h"
#include "gis/render/GisGdi.h"
#include "gis/render/GisGdiState.h"
#include "gis/core/GisTypesUI.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/Math.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

constexpr int MetreCode = 9001;
constexpr int MetricUnitsCode = 904201;
constexpr int USUnitsCode = 904202;
constexpr int MaxDividers = 100;
// A count above the largest allowed gives this one, not the largest.
constexpr int DividersAboveMax = 50;
constexpr double InchesPerMetre = 39.37007874015748;

// Kept inside a function so that it exists on first use, even during the start-up of other static
// objects. An empty source means the system locale decides.
std::function<QLocale::MeasurementSystem()> &MeasurementSystemSourceHolder()
{
  static std::function<QLocale::MeasurementSystem()> source;
  return source;
}

QLocale::MeasurementSystem CurrentMeasurementSystem()
{
  const auto &source = MeasurementSystemSourceHolder();
  return source ? source() : QLocale::system().measurementSystem();
}

// Every unit taken from outside passes through here, so a null becomes the metre and callers can
// use the result without a test of their own.
const TGIS_CSUnits *UnitOrMetre(const TGIS_CSUnits *_unit)
{
  return _unit ? _unit : GisCSUnitsListInstance()->ByEPSG(MetreCode);
}

// Keeps the canvas font for the length of a drawing and gives it back afterwards.
class TCanvasFontKeeper
{
public:
  // The copy is created at the canvas font's resolution before it takes over the rest. The canvas
  // must outlive the keeper, whose destructor writes to it on every way out, exceptions included.
  explicit TCanvasFontKeeper(TGIS_GDI *_canvas)
      : canvas(_canvas), saved(_canvas->Font()->PixelsPerInch())
  {
    saved.Assign(*canvas->Font());
  }
  ~TCanvasFontKeeper() { canvas->Font()->Assign(saved); }
  TCanvasFontKeeper(const TCanvasFontKeeper &) = delete;
  TCanvasFontKeeper &operator=(const TCanvasFontKeeper &) = delete;

private:
  TGIS_GDI *canvas;
  TGIS_Font saved;
};

// A number in the user's locale as a plain number is written: no group separators.
QString PlainNumberText(double _value)
{
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale.toString(_value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

TGIS_ControlScale::TGIS_ControlScale(QWidget *_owner) : TGIS_ViewerAddOnControl(_owner)
{
  InitScaleDefaults();
}

TGIS_ControlScale::TGIS_ControlScale(bool _createbmp)
    : TGIS_ViewerAddOnControl(_createbmp, QStringLiteral("TGIS_ControlScale.Create"))
{
  InitScaleDefaults();
}

TGIS_ControlScale::~TGIS_ControlScale()
{
  BeginDestroy();
}

void TGIS_ControlScale::InitScaleDefaults()
{
  FTextColor = clBlack;
  FDividers = 5;
  FDividerColor1 = clBlack;
  FDividerColor2 = clWhite;
  // Anything but the metric system, British imperial included, gets the US units.
  const int autoUnit = CurrentMeasurementSystem() == QLocale::MetricSystem ? MetricUnitsCode : USUnitsCode;
  FUnits = UnitOrMetre(GisCSUnitsListInstance()->ByEPSG(autoUnit));
}

// Constructors alone read the source, so it has to be set before a control is made; existing
// controls keep their units.
void TGIS_ControlScale::SetMeasurementSystemSource(std::function<QLocale::MeasurementSystem()> _source)
{
  MeasurementSystemSourceHolder() = std::move(_source);
}

TGIS_ThreadClass &TGIS_ControlScale::SharedDrawLock() const
{
  static TGIS_ThreadClass lock;
  return lock;
}

void TGIS_ControlScale::SetTextColor(TColor _value)
{
  if (_value == FTextColor)
    return;
  FTextColor = _value;
  Update();
}

void TGIS_ControlScale::SetDividers(int _value)
{
  // The comparison uses the value as given, before it is limited: 0 becomes 1, 100 stays, and 101
  // becomes 50.
  if (_value == FDividers)
    return;
  if (_value < 1)
    FDividers = 1;
  else if (_value > MaxDividers)
    FDividers = DividersAboveMax;
  else
    FDividers = _value;
  Update();
}

void TGIS_ControlScale::SetDividerColor1(TColor _value)
{
  if (_value == FDividerColor1)
    return;
  FDividerColor1 = _value;
  Update();
}

void TGIS_ControlScale::SetDividerColor2(TColor _value)
{
  if (_value == FDividerColor2)
    return;
  FDividerColor2 = _value;
  Update();
}

void TGIS_ControlScale::SetUnits(const TGIS_CSUnits *_value)
{
  FUnits = UnitOrMetre(_value);
  Update();
}

int TGIS_ControlScale::UnitsEPSG() const
{
  return FUnits ? FUnits->EPSG() : MetreCode;
}

void TGIS_ControlScale::SetUnitsEPSG(int _value)
{
  SetUnits(GisCSUnitsListInstance()->ByEPSG(_value));
}

// Pixels become metres on paper, then metres on the ground, then units. At scale 0.001 and 100
// pixels per inch, 500 pixels are 5 inches or 0.127 m, hence 127 m on the ground; the unit's
// Factor is its length in metres.
double TGIS_ControlScale::PixelsToUnits(double _scale, int _ppi, const TGIS_CSUnits &_unit, double _pixels)
{
  return (1.0 / _scale) / (_ppi * InchesPerMetre) * _pixels / _unit.Factor();
}

// Rounds one segment down to a single significant digit, so that every division is a round number
// and the bar never outgrows a positive length. For 1234 and 5 dividers, 246.8 becomes 200 and the
// bar 1000; for 0.037, 0.0074 becomes 0.007 and the bar 0.035.
double TGIS_ControlScale::RoundLength(double _length, int _dividers)
{
  if (_dividers < 1 || !std::isfinite(_length))
    return 0;
  QString text = QString::number(_length / _dividers, 'g', QLocale::FloatingPointShortest);
  bool significant = false;
  for (QChar &c : text) {
    if (c == QLatin1Char('0') || c == QLatin1Char('.'))
      continue;
    // Stops at an exponent, whose digits must survive: 1.5e+20 becomes 1.0e+20. A minus sign stops
    // it too, so a negative length is not rounded.
    if (c < QLatin1Char('1') || c > QLatin1Char('9'))
      break;
    if (significant)
      c = QLatin1Char('0');
    significant = true;
  }
  return text.toDouble() * _dividers;
}

TGIS_ScaleBarLayout TGIS_ControlScale::Layout(double _scale, int _ppi, int _width, int _textHeight,
                                              bool _hasCS) const
{
  TGIS_ScaleBarLayout layout;
  // One text height stays free at either end. A width of 540 with a text height of 20 leaves 500
  // pixels.
  const int avail = _width - 2 * _textHeight;
  // A control narrower than two text heights has no room for a bar.
  if (!(_scale > 0) || !std::isfinite(_scale) || _ppi <= 0 || avail <= 0)
    return layout;
  const TGIS_CSUnits *unit = UnitOrMetre(FUnits);
  double length = PixelsToUnits(_scale, _ppi, *unit, avail);
  if (_hasCS) {
    double value = length;
    // AutoSelect works on a copy of the length. The length is then computed again from the pixels,
    // so that it is in the unit chosen and not in the one before.
    unit = UnitOrMetre(unit->AutoSelect(false, value));
    length = PixelsToUnits(_scale, _ppi, *unit, avail);
  }
  if (!(length > 0) || !std::isfinite(length))
    return layout;
  layout.Length = length;
  layout.Bar = RoundLength(length, FDividers);
  // AsLinear is given metres, so the bar is multiplied back by the unit's Factor.
  layout.Label = _hasCS ? unit->AsLinear(layout.Bar * unit->Factor(), false) : PlainNumberText(layout.Bar);
  if (!(layout.Bar > 0))
    return layout;
  // The bar takes its share of the free pixels: a length of 127 rounded to 100 over 500 pixels
  // gives 394. In a width of 540 it starts at 73, and five segments are 78.8 pixels each.
  layout.BarPixels = int(std::clamp<int64_t>(Round(layout.Bar * avail / length), 0, avail));
  layout.X0 = (_width - layout.BarPixels) / 2;
  layout.Segment = double(layout.BarPixels) / FDividers;
  layout.Drawn = layout.BarPixels > 0;
  return layout;
}

void TGIS_ControlScale::DrawContent(TGIS_GDI *_canvas, const TRect &_rect, double _scale)
{
  if (FreeThread()) {
    DrawScale(_canvas, _rect, _scale);
    return;
  }
  std::lock_guard lock(SharedDrawLock());
  DrawScale(_canvas, _rect, _scale);
}

void TGIS_ControlScale::DrawScale(TGIS_GDI *_canvas, const TRect &_rect, double _scale)
{
  if (!HasUsableViewer())
    return;
  const TGIS_CSCoordinateSystem *cs = GIS_Viewer()->CS();
  const bool hasCS = cs && cs->EPSG() != 0;

  _canvas->SetClip(_rect);
  TCanvasFontKeeper fontKeeper(_canvas);
  // The control's font must be on the canvas before the layout is computed, which measures text
  // and reads the resolution from it.
  _canvas->Font()->Assign(Font());
  const TColor background = ColorToRGB(Color());
  _canvas->Brush()->SetStyle(bsSolid);
  _canvas->Brush()->SetColor(background);
  if (!DrawingIntoDevice())
    _canvas->FillRect(_rect);

  double scale = _scale;
  // A caller that passes no positive scale gets the viewer's current one.
  if (!(scale > 0))
    scale = GIS_Viewer()->ScaleAsFloat();
  const int width = _rect.Right - _rect.Left;
  const int height = _rect.Bottom - _rect.Top;
  const TGIS_ScaleBarLayout layout =
      Layout(scale, _canvas->Font()->PixelsPerInch(), width, _canvas->TextHeight(QStringLiteral("0")), hasCS);
  if (layout.Drawn) {
    const int x0 = _rect.Left + layout.X0;
    const int segPx = int(Round(layout.Segment));
    const int h = _canvas->TextHeight(layout.Label);
    const int thick = std::max(2, h / 4);
    const int gap = std::max(2, h / 8);
    // Bar, gap and label are centred as one block: with a height of 60 and text of 16, the bar is
    // 4 thick, the gap 2, and the top lies at 30 - 11 = 19. In a low rectangle the block starts at
    // the top edge instead.
    const int y0 = std::max(_rect.Top, _rect.Top + height / 2 - (thick + gap + h) / 2);

    _canvas->Pen()->SetStyle(psSolid);
    _canvas->Pen()->SetWidth(1);
    _canvas->Pen()->SetColor(clBlack);
    int x = x0;
    for (int i = 1; i <= FDividers; ++i) {
      _canvas->Brush()->SetStyle(bsSolid);
      _canvas->Brush()->SetColor(i % 2 == 1 ? FDividerColor1 : FDividerColor2);
      const TPoint segment[4] = {{x, y0}, {x + segPx, y0}, {x + segPx, y0 + thick}, {x, y0 + thick}};
      _canvas->Polygon(segment);
      // Each start is rounded from the bar's origin, not added to the one before, so errors do not
      // pile up: segments of 78.8 start at 0, 79, 158, 236 and 315, where adding 79 each time
      // would end at 316.
      x = x0 + int(Round(i * layout.Segment));
    }

    _canvas->Brush()->SetColor(background);
    _canvas->Pen()->SetColor(background);
    _canvas->Brush()->SetStyle(bsClear);
    _canvas->Font()->SetColor(FTextColor);
    const int g = std::max(2, _canvas->TextHeight(QStringLiteral("Ay")) / 8);
    TRect labelRect{_rect.Left, y0 + thick + g, _rect.Right, _rect.Bottom};
    // A halo in the text's own colour would only thicken the letters, so it is used just when the
    // two colours differ.
    const bool halo = background != ColorToRGB(FTextColor);
    _canvas->DrawText(layout.Label, labelRect, gisLabelAlignmentCenter, 0, TPoint{labelRect.Left, labelRect.Top},
                      halo, true);
  }
  _canvas->ResetClip();
}
