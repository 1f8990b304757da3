/*
 * Keeps a number and its text in step in both directions. SetValue formats the number into the
 * text; each text change, typed, pasted or set, comes back through ParseText, which checks it,
 * stores the number and fires OnChange. FShownText links the two, so that text the edit wrote
 * itself is not read back with rounding. In units mode FValue and the limits are twips without the
 * map-scaled band, which Value adds and FormatNumber takes off.
 */
#include "ui/legend/GisSpinEdit.h"

#include "gis/core/GisUtilsNumbers.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Math.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr double TwipsPerInch = 1440;
constexpr double MillimetresPerInch = 25.4;
// Map-scaled sizes are kept as twips above this band start.
constexpr double MapScaledBand = 1000000000;
constexpr int UpDownWidth = 15;

// Holds the fixed resolution for the whole process; 0 means that none is set.
int &FixedPixelsPerInch()
{
  static int ppi = 0;
  return ppi;
}

// The shown units of a size: suffix and the decimals shown. The step is one unit of the last
// decimal shown (1 pixel, 0.01 mm, 0.01 m*, 0.001 in, 0.1 pt).
struct SpinEditUnitRow
{
  TGIS_SpinEditUnits Unit;
  const char *Suffix;
  int Precision;
};

// Twips have no row: a size in twips shows without a suffix, and no typed suffix leads to that
// unit.
constexpr SpinEditUnitRow SpinEditUnitRows[] = {
    {spinPX, "px", 0}, {spinMM, "mm", 2}, {spinMScales, "m*", 2}, {spinIN, "in", 3}, {spinPT, "pt", 1},
};

const SpinEditUnitRow *SpinEditUnitRowOf(TGIS_SpinEditUnits _unit)
{
  for (const SpinEditUnitRow &row : SpinEditUnitRows)
    if (row.Unit == _unit)
      return &row;
  return nullptr;
}

const SpinEditUnitRow *SpinEditUnitRowOf(const QString &_suffix)
{
  for (const SpinEditUnitRow &row : SpinEditUnitRows)
    if (_suffix == QLatin1String(row.Suffix))
      return &row;
  return nullptr;
}

// The factor from a shown unit to twips: 12 pt is 12 * 20 = 240 twips, and at 96 pixels per inch
// one pixel is 1440 / 96 = 15.
double TwipsPerUnit(TGIS_SpinEditUnits _unit)
{
  switch (_unit) {
  case spinTWIPS: return 1;
  case spinPX: return TwipsPerInch / GisScreenPixelsPerInch();
  case spinMM: return TwipsPerInch / MillimetresPerInch;
  case spinMScales: return 1000 * TwipsPerInch / MillimetresPerInch;
  case spinIN: return TwipsPerInch;
  case spinPT: return 20;
  }
  return 1;
}

// A number with "." or "," as separator; false for an empty text, one that does not read, and
// one beyond the range of a double either way (an overflow, or an underflow to zero).
bool ReadSpinEditNumber(const QString &_text, double &_number)
{
  const QString text = _text.trimmed();
  if (text.isEmpty())
    return false;
  try {
    _number = GisStrToFloatAnySep(text);
  } catch (const Exception &) {
    return false;
  }
  if (!std::isfinite(_number))
    return false;
  if (_number == 0) {
    // Tells a real zero from an underflow by looking for a non-zero digit before the exponent:
    // "0.00" and "0e5" pass, while "1e-400" is refused.
    const qsizetype exponent = text.indexOf(QLatin1Char('e'), 0, Qt::CaseInsensitive);
    for (QChar c : text.left(exponent < 0 ? text.size() : exponent))
      if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
        return false;
  }
  return true;
}

QToolButton *MakeSpinEditArrow(QWidget *_parent, Qt::ArrowType _arrow, const char *_name)
{
  auto *button = new QToolButton(_parent);
  button->setObjectName(QLatin1String(_name));
  button->setArrowType(_arrow);
  button->setAutoRepeat(true);
  // Clicking an arrow leaves the keyboard focus in the edit.
  button->setFocusPolicy(Qt::NoFocus);
  button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  return button;
}

} // namespace

int GisScreenPixelsPerInch()
{
  if (FixedPixelsPerInch() > 0)
    return FixedPixelsPerInch();
  const QScreen *screen = QGuiApplication::primaryScreen();
  const int ppi = screen ? qRound(screen->logicalDotsPerInch()) : 0;
  return ppi > 0 ? ppi : 96;
}

void GisSetScreenPixelsPerInch(int _ppi)
{
  FixedPixelsPerInch() = _ppi;
}

TGIS_SpinEdit::TGIS_SpinEdit(QWidget *_parent) : QLineEdit(_parent)
{
  FUpDown = new QWidget(this);
  FUpDown->setObjectName(QStringLiteral("UpDown"));
  auto *layout = new QVBoxLayout(FUpDown);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  QToolButton *up = MakeSpinEditArrow(FUpDown, Qt::UpArrow, "btnUp");
  QToolButton *down = MakeSpinEditArrow(FUpDown, Qt::DownArrow, "btnDown");
  layout->addWidget(up);
  layout->addWidget(down);
  connect(up, &QToolButton::clicked, this, [this] { Step(1); });
  connect(down, &QToolButton::clicked, this, [this] { Step(-1); });
  FUpDown->hide();
  // Also runs for texts set by code, inside the setText call, which FormatNumber depends on.
  connect(this, &QLineEdit::textChanged, this, [this](const QString &text) { ParseText(text); });
  PlaceUpDown();
}

TGIS_SpinEdit::~TGIS_SpinEdit() = default;

void TGIS_SpinEdit::SetPrecision(int _value)
{
  FPrecision = _value;
  update();
}

void TGIS_SpinEdit::SetIncrement(double _value)
{
  // Returning early also keeps the step that units mode has derived from the shown unit.
  if (_value == FIncrement)
    return;
  FIncrement = _value;
  FStep = _value;
  FUpDown->setVisible(_value != 0);
  PlaceUpDown();
}

void TGIS_SpinEdit::SetMinVal(double _value)
{
  FMinVal = _value;
  // Checks the last parsed number against the new limit. This changes the colour but neither the
  // value nor the text.
  Valid();
}

void TGIS_SpinEdit::SetMaxVal(double _value)
{
  FMaxVal = _value;
  Valid();
}

double TGIS_SpinEdit::Value() const
{
  // Puts the band back: "2m*" is held as about 113386 twips and returned as about 1000113386.
  if (FMode == spinUNITS && FSizeUnits == spinMScales)
    return FValue + MapScaledBand;
  return FValue;
}

void TGIS_SpinEdit::SetValue(double _value)
{
  FormatNumber(_value, true);
}

bool TGIS_SpinEdit::Valid()
{
  const bool valid = FParsedOk && FParsedNumber >= FMinVal && FParsedNumber <= FMaxVal;
  ShowValidity(valid);
  return valid;
}

void TGIS_SpinEdit::FormatNumber(double _value, bool _show)
{
  QString suffix;
  double shown = _value;
  if (FMode == spinUNITS) {
    // A negative size is given in pixels: -3 at 96 pixels per inch becomes 45 twips.
    FValue = _value >= 0 ? _value : -_value * TwipsPerUnit(spinPX);
    if (FValue > MapScaledBand) {
      FValue -= MapScaledBand;
      FSizeUnits = spinMScales;
    } else if (_show && FSizeUnits == spinMScales) {
      // A size below the band is no map-scaled size; shown with "m*" it would read back into the
      // band and change the value.
      FSizeUnits = spinPT;
    }
    shown = FValue;
    if (const SpinEditUnitRow *row = SpinEditUnitRowOf(FSizeUnits)) {
      suffix = QLatin1String(row->Suffix);
      shown = FValue / TwipsPerUnit(FSizeUnits);
      FPrecision = row->Precision;
      // In units mode a non-zero increment only turns stepping on; its amount is replaced by the
      // unit's. For points that is 0.1 * 20 = 2 twips.
      if (FIncrement != 0)
        FStep = std::pow(10.0, -row->Precision) * TwipsPerUnit(FSizeUnits);
    }
  } else {
    FValue = _value;
  }
  // ParseText stops here: the value, precision and step are updated, but the text stays as the
  // user typed it.
  if (!_show)
    return;

  QString text;
  if (FMode == spinSCALE) {
    // Zero and extremely large scales have no useful ratio and give an empty text. Otherwise 2
    // shows as "2:1" and 0.0002 as "1:5000".
    if (shown == 0 || shown > 1e300)
      text.clear();
    else if (shown >= 1)
      text = Format(QStringLiteral("%.0f:1"), {shown});
    else
      text = Format(QStringLiteral("1:%.0f"), {1 / shown});
  } else if (FPrecision < 15) {
    text = Format(QStringLiteral("%.*f%s"), {std::max(FPrecision, 0), shown, suffix});
  } else {
    text = Format(QStringLiteral("%g%s"), {shown, suffix});
  }
  // Must be set before setText, whose signal runs ParseText at once. For example 100 twips show as
  // "1.76mm", which would read back as about 99.78.
  FShownText = text;
  // setText emits no textChanged for an equal text, so ParseText is called directly to restore the
  // state and fire OnChange.
  if (text == this->text())
    ParseText(text);
  else
    setText(text);
}

bool TGIS_SpinEdit::AcceptsChar(QChar _char) const
{
  const QChar lower = _char.toLower();
  if (FMode == spinUNITS && (QStringLiteral("minptx*").contains(lower)))
    return true;
  if (FMode == spinVALUE && lower == QLatin1Char('e'))
    return true;
  // Comes before the general rules, so that separators are refused whenever no decimals are shown.
  if (FPrecision <= 0 && (_char == QLatin1Char('.') || _char == QLatin1Char(',')))
    return false;
  // isDigit also accepts digits of other scripts; the limit of 128 leaves only 0 to 9.
  if (_char.isDigit() && _char.unicode() < 128)
    return true;
  if (FMode == spinSCALE)
    return _char == QLatin1Char('/') || _char == QLatin1Char(':');
  return _char == QLatin1Char('-') || _char == QLatin1Char('.') || _char == QLatin1Char(',');
}

void TGIS_SpinEdit::ParseText(const QString &_text)
{
  // The text is the one just written, so the exact FValue stands and nothing is parsed. The range
  // is still checked, so a value set outside it turns red.
  if (!FShownText.isEmpty() && _text == FShownText) {
    FParsedOk = true;
    FParsedNumber = FValue;
    Valid();
    if (OnChange)
      OnChange(this);
    return;
  }
  // From here on the text is the user's. Typing the earlier rounded text again reads it as a new
  // number.
  FShownText.clear();
  // Every character is checked again, because pasted text does not pass the key filter.
  bool ok = true;
  for (QChar c : _text)
    ok = ok && AcceptsChar(c);

  QString numberText = _text;
  QString rest;
  if (FMode == spinUNITS) {
    for (qsizetype i = 0; i < _text.size(); ++i) {
      if (_text[i].isLetter() && _text[i] != QLatin1Char('e')) {
        numberText = _text.left(i);
        rest = _text.mid(i).toLower();
        break;
      }
    }
  } else if (FMode == spinSCALE) {
    const qsizetype slash = _text.indexOf(QLatin1Char('/'));
    const qsizetype colon = _text.indexOf(QLatin1Char(':'));
    // Splits at whichever separator comes first; -1 means that neither is there and the whole text
    // is the number.
    const qsizetype split = slash < 0 ? colon : (colon < 0 ? slash : std::min(slash, colon));
    if (split >= 0) {
      numberText = _text.left(split);
      rest = _text.mid(split + 1);
    }
  }

  double number = 0;
  ok = ok && ReadSpinEditNumber(numberText, number);
  TGIS_SpinEditUnits units = FSizeUnits;
  if (ok && FMode == spinUNITS) {
    // A size without a known unit is refused, so a bare "12" turns red in units mode.
    const SpinEditUnitRow *row = SpinEditUnitRowOf(rest);
    ok = row != nullptr;
    if (ok) {
      units = row->Unit;
      number *= TwipsPerUnit(units);
      if (FPrecision <= 0)
        number = double(Round(number));
    }
  } else if (ok && FMode == spinSCALE && !rest.isNull()) {
    // A null rest means that no separator was typed, and the number counts alone. "1:5000" gives 1
    // / 5000 = 0.0002; "5:" is refused, as its empty divisor does not read.
    double divisor = 0;
    ok = ReadSpinEditNumber(rest, divisor) && divisor != 0;
    if (ok) {
      number /= divisor;
      ok = std::isfinite(number);
    }
  }
  ok = ok && number >= FMinVal && number <= FMaxVal;

  if (ok) {
    FParsedOk = true;
    FParsedNumber = number;
    // The unit must be stored before FormatNumber, which derives precision and step from it. On a
    // failure the unit, the number and the value keep their last good state.
    FSizeUnits = units;
    FormatNumber(number, false);
  } else {
    FParsedOk = false;
  }
  ShowValidity(ok);
  if (OnChange)
    OnChange(this);
}

void TGIS_SpinEdit::ShowValidity(bool _valid)
{
  const QColor color = _valid ? QGuiApplication::palette().color(QPalette::Text) : QColor(Qt::red);
  // Avoids setting the palette again on each keystroke when the colour stays the same.
  if (palette().color(QPalette::Text) == color)
    return;
  QPalette colours = palette();
  colours.setColor(QPalette::Text, color);
  setPalette(colours);
}

void TGIS_SpinEdit::Step(int _direction)
{
  if (FIncrement == 0 || FStep == 0)
    return;
  // Snaps to multiples of the step: with a step of 5, 12 goes up to Round(3.4) * 5 = 15 and down
  // to Round(1.4) * 5 = 5.
  double stepped = double(Round(FValue / FStep + _direction)) * FStep;
  // The limits carry no band, so clamping comes before the band is added for SetValue. The minimum
  // must not exceed the maximum here.
  stepped = std::clamp(stepped, FMinVal, FMaxVal);
  if (FMode == spinUNITS && FSizeUnits == spinMScales)
    stepped += MapScaledBand;
  SetValue(stepped);
}

void TGIS_SpinEdit::keyPressEvent(QKeyEvent *_event)
{
  if (_event->key() == Qt::Key_Up || _event->key() == Qt::Key_Down)
    Step(_event->key() == Qt::Key_Up ? 1 : -1);
  const QString typed = _event->text();
  // Filters only single printable characters. Shortcuts with Ctrl or Alt and editing keys go on to
  // QLineEdit.
  if (typed.size() == 1 && typed[0].isPrint() && !(_event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
      !AcceptsChar(typed[0])) {
    // Accepting the event keeps the refused key from travelling on to the parent widget.
    _event->accept();
    return;
  }
  QLineEdit::keyPressEvent(_event);
}

void TGIS_SpinEdit::PlaceUpDown()
{
  const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
  const bool shown = FIncrement != 0;
  // Reserves room on the right so that the text does not run under the arrows.
  setTextMargins(0, 0, shown ? UpDownWidth + 2 : 0, 0);
  FUpDown->setGeometry(width() - UpDownWidth - frame, frame, UpDownWidth, std::max(height() - 2 * frame, 0));
}

void TGIS_SpinEdit::resizeEvent(QResizeEvent *_event)
{
  QLineEdit::resizeEvent(_event);
  // The up-down control is in no layout, so it has to be moved to the right edge by hand after
  // each resize.
  PlaceUpDown();
}

void TGIS_SpinEdit::changeEvent(QEvent *_event)
{
  QLineEdit::changeEvent(_event);
  if (_event->type() == QEvent::EnabledChange)
    FUpDown->setEnabled(isEnabled());
}
