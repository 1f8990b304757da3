/*
 * Converts values from base units to units of measure and turns them into text. AsLinear and
 * AsAreal let AutoSelect divide the value by a factor, or pick a member when the unit is
 * automatic, and hand the result to FormatValue; AsAngular formats its value directly. Automatic
 * units hold only codes, which AutoSelect looks up in the process-wide catalogue each time.
 * TGIS_CSUnitsList fills itself from a compiled-in table and finds or adds units on request.
 */
#include "gis/cs/GisCsUnits.h"

#include "gis/cs/GisCsCatalogues.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"

#include <QLocale>

#include <cmath>

namespace {

struct TUnitRow
{
  int32_t Code;
  const char16_t *Name;
  const char16_t *Symbol;
  TGIS_CSUnitsType Kind;
  double Factor;
};

constexpr TUnitRow BuiltInUnits[] = {
#include "gis/cs/GisCsUnitsData.inc"
};

constexpr int32_t MetreCode = 9001;

// Format's number with the decimal separator of the user's locale: unit texts are shown to
// readers, unlike the stored texts, which always use ".".
QString LocalizedNumber(const QString &_format, double _value)
{
  QString text = Format(_format, {_value});
  return text.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

// The value rounded to the tenth significant digit (ties to even), so that the general form does
// not show the noise of unit conversions.
double RoundToTenDigits(double _value)
{
  // Zero has no finite logarithm, and an infinity or NaN has no digits to round, so these come
  // back unchanged.
  if (_value == 0 || !std::isfinite(_value))
    return _value;
  // The power of ten of the last digit kept. For 1234.56789012 the logarithm is about 3.09, so
  // digit is 3 - 9 = -6; the quotient 1234567890.12 rounds to 1234567890, giving 1234.56789.
  const int64_t digit = Trunc(std::log10(std::fabs(_value))) - 9;
  const double factor = digit >= 0 ? std::pow(10.0, double(digit)) : 1.0 / std::pow(10.0, double(-digit));
  return double(Round(_value / factor)) * factor;
}

} // namespace

// ----- TGIS_CSUnits -----

TGIS_CSUnits::TGIS_CSUnits(int32_t _epsg, const QString &_wkt, const QString &_symbol,
                           TGIS_CSUnitsType _type, double _factor)
    : TGIS_CSAbstract(_epsg, _wkt), FUnitsType(_type), FFactor(_factor)
{
  if (_symbol.isEmpty())
    FSymbol = QString(_wkt).replace(QLatin1Char('_'), QLatin1Char(' '));
  else
    FSymbol = _symbol;
}

TGIS_CSUnits::TGIS_CSUnits(int32_t _epsg, const QString &_wkt, const std::vector<int32_t> &_units)
    : TGIS_CSAbstract(_epsg, _wkt), FUnitsType(gisCSUnitsTypeAuto), FFactor(1), arUnits(_units)
{
}

void TGIS_CSUnits::Assign(const TGIS_CSAbstract &_source)
{
  if (&_source == this)
    return;
  TGIS_CSAbstract::Assign(_source);
  // A source of another class passes on only what the base class copies; the fields below stay.
  if (const auto *source = dynamic_cast<const TGIS_CSUnits *>(&_source)) {
    FSymbol = source->FSymbol;
    FUnitsType = source->FUnitsType;
    FFactor = source->FFactor;
    arUnits = source->arUnits;
  }
}

const TGIS_CSUnits *TGIS_CSUnits::AutoSelect(bool _areal, double &_value) const
{
  if (FUnitsType != gisCSUnitsTypeAuto) {
    // A linear unit measures areas by the square of its factor: at 100 metres per unit, 50000
    // square metres become 50000 / 10000 = 5. A unit whose kind cannot express the quantity gives
    // 0, not an error.
    if (_areal) {
      if (FUnitsType == gisCSUnitsTypeLinear)
        _value /= FFactor * FFactor;
      else if (FUnitsType == gisCSUnitsTypeAreal)
        _value /= FFactor;
      else
        _value = 0;
    } else if (FUnitsType == gisCSUnitsTypeLinear) {
      _value /= FFactor;
    } else {
      _value = 0;
    }
    return this;
  }

  const TGIS_CSUnitsList *catalogue = GisCSUnitsListInstance();
  const TGIS_CSUnits *choice = nullptr;
  double choiceValue = 0;
  // The last member with a value of at least 0.5 wins. With factors 0.01, 1 and 1000, 600 metres
  // give 60000, 600 and 0.6, so the third is taken; 400 metres give 0.4 there, so the loop stops
  // and keeps the second.
  for (std::size_t i = 0; i < arUnits.size(); ++i) {
    const TGIS_CSUnits *member = catalogue->ByEPSG(arUnits[i]);
    if (!member)
      continue;
    double x;
    if (member->UnitsType() == gisCSUnitsTypeLinear)
      x = _areal ? _value / (member->Factor() * member->Factor()) : _value / member->Factor();
    else if (_areal && member->UnitsType() == gisCSUnitsTypeAreal)
      x = _value / member->Factor();
    else
      continue;
    // The first member is kept even below 0.5, so that a very small length still has a unit: 0.001
    // metres at factor 0.01 shows as 0.1.
    if (i == 0) {
      choice = member;
      choiceValue = x;
    }
    if (x < 0.5)
      break;
    choice = member;
    choiceValue = x;
  }
  // No member was chosen, so _value has not been touched and is still in base units.
  if (!choice)
    return catalogue->ByEPSG(MetreCode);
  _value = choiceValue;
  return choice;
}

QString TGIS_CSUnits::AsLinear(double _value, bool _prec) const
{
  const TGIS_CSUnits *unit = AutoSelect(false, _value);
  return FormatValue(*unit, _prec, _value, QString());
}

QString TGIS_CSUnits::AsAreal(double _value, bool _prec, const QString &_format) const
{
  const TGIS_CSUnits *unit = AutoSelect(true, _value);
  return FormatValue(*unit, _prec, _value, _format);
}

QString TGIS_CSUnits::AsAngular(double _value, bool _prec) const
{
  // Does not go through AutoSelect, which would turn the value of an angular unit into 0.
  const QString number = LocalizedNumber(_prec ? QStringLiteral("%.8f") : QStringLiteral("%g"), _value);
  return number + QLatin1Char(' ') + FSymbol;
}

QString TGIS_CSUnits::FormatValue(const TGIS_CSUnits &_unit, bool _prec, double _value, const QString &_format)
{
  // With a linear unit showing an area, a _format of "sq. %s" and the symbol "m" give "sq. m".
  const QString unitText = (_format.isEmpty() || _unit.UnitsType() == gisCSUnitsTypeAreal)
                               ? _unit.Symbol()
                               : Format(_format, {_unit.Symbol()});
  QString number;
  // Larger values take fewer decimals: 250.26 gets one and shows as 250.3, while 0.005 falls to
  // the last arm, gets four and shows as 0.0050.
  if (_prec) {
    // Signed comparisons: every negative value takes five decimals.
    const char *format = _value >= 1000    ? "%.0f"
                         : _value >= 100   ? "%.1f"
                         : _value >= 1     ? "%.2f"
                         : _value >= 0.01  ? "%.3f"
                         : _value < 0.0001 ? "%.5f"
                                           : "%.4f";
    number = LocalizedNumber(QLatin1String(format), _value);
  } else {
    number = LocalizedNumber(QStringLiteral("%g"), RoundToTenDigits(_value));
  }
  return number + QLatin1Char(' ') + unitText;
}

// ----- TGIS_CSUnitsList -----

TGIS_CSUnitsList::TGIS_CSUnitsList() : TGIS_CSUnitsList(GisCSUnitsListInstance())
{
}

TGIS_CSUnitsList::TGIS_CSUnitsList(TGIS_CSUnitsList *_lst) : TGIS_CSTypedList(_lst, true, false)
{
  if (bOwn)
    Init();
}

void TGIS_CSUnitsList::Init()
{
  TLock lock(StorageLock());
  Clear();
  for (const TUnitRow &row : BuiltInUnits)
    Add(row.Code, QString::fromUtf16(row.Name), QString::fromUtf16(row.Symbol), row.Kind, row.Factor);
  // The codes must run from the smallest unit up, because AutoSelect stops at the first value
  // below 0.5. Linear and areal members may be mixed, as it skips those that do not fit.
  AddAuto(904201, QStringLiteral("Metric"), {904001, 904002, 9001, 904101, 9036});
  AddAuto(904202, QStringLiteral("US"), {904003, 9003, 9096, 904103, 9035});
  // Code 9102 and the name Degree (first stored for 9102) lead to the unit 9122.
  Alias(9102, 9122);
}

TGIS_CSUnits *TGIS_CSUnitsList::Add(int32_t _epsg, const QString &_wkt, const QString &_symbol,
                                    TGIS_CSUnitsType _type, double _factor)
{
  return AddEntry(_epsg, _wkt, _symbol, _type, _factor);
}

TGIS_CSUnits *TGIS_CSUnitsList::Fix(int32_t _epsg, const QString &_wkt, const QString &_symbol,
                                    TGIS_CSUnitsType _type, double _factor)
{
  return FixEntry(_epsg, _wkt, _symbol, _type, _factor);
}

// The factor tolerance is absolute: 0.01745329252 still finds a degree stored to full precision,
// while 0.3048 and 0.3048006 stay two units.
TGIS_CSUnits *TGIS_CSUnitsList::Prepare(int32_t _epsg, const QString &_wkt, const QString &_symbol,
                                        TGIS_CSUnitsType _type, double _factor)
{
  // Names read from texts may carry blanks and line ends around them.
  return PrepareEntry(
      _epsg, Trim(_wkt), QStringLiteral("Custom_Unit"),
      [&](const TGIS_CSUnits &u) { return u.UnitsType() == _type && std::fabs(u.Factor() - _factor) < 1e-10; },
      [&](const QString &name) { return Add(-1, name, _symbol, _type, _factor); });
}

TGIS_CSUnits *TGIS_CSUnitsList::AddAuto(int32_t _epsg, const QString &_wkt, const std::vector<int32_t> &_units)
{
  return AddEntry(_epsg, _wkt, _units);
}

TGIS_CSUnitsList *GisCSUnitsListInstance()
{
  return GisCSCatalogue<TGIS_CSUnitsList>(gisCSCatalogueUnits);
}
