#include "gis/core/GisUtilsNumbers.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"

#include <QLocale>

#include <cmath>

namespace {

QChar LocaleDecimalSeparator()
{
  // Only "." and "," are conventions of stored texts; any other locale separator starts with ".".
  return QLocale().decimalPoint() == QLatin1String(",") ? QLatin1Char(',') : QLatin1Char('.');
}

QChar &RememberedSeparator()
{
  thread_local QChar separator = LocaleDecimalSeparator();
  return separator;
}

} // namespace

double GisStrToFloatAnySep(const QString &text)
{
  QChar &remembered = RememberedSeparator();
  double value;
  if (TryStrToFloat(text, value, remembered))
    return value;
  const QChar other = remembered == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
  value = StrToFloat(text, other);
  remembered = other;
  return value;
}

QChar GisThreadDecimalSeparator()
{
  return RememberedSeparator();
}

QString GisFloatToStrDot(double value)
{
  return FloatToStr(value, QLatin1Char('.'));
}

double GisRoundToDigits(int digits, double value)
{
  if (digits < -20 || digits > 20)
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_BADPARAM),
                         QStringLiteral("Digits=%1").arg(digits), 0);
  // Powers of ten up to 10^22 are exact doubles. The scaled value is kept exactly as the
  // rounded product (or quotient) plus its error, so that 2.675 (in binary slightly below
  // it) times 100 is not mistaken for the tie 267.5 that the product rounds to.
  const double factor = std::pow(10.0, std::abs(digits));
  double scaled;
  double error;
  if (digits >= 0) {
    scaled = value * factor;
    error = std::fma(value, factor, -scaled);
  } else {
    scaled = value / factor;
    error = -std::fma(scaled, factor, -value);  // only its sign is used
  }
  // From 2^52 on every double is a whole number (and may not fit the rounding's integer range).
  if (!std::isfinite(scaled) || std::abs(scaled) >= 4503599627370496.0)
    return value;
  double rounded = double(Round(scaled));
  if (scaled - rounded == 0.5 && error > 0)
    rounded += 1;
  else if (rounded - scaled == 0.5 && error < 0)
    rounded -= 1;
  return digits >= 0 ? rounded / factor : rounded * factor;
}

QString GisFloatToStrDotRounded(int digits, double value)
{
  return GisFloatToStrDot(GisRoundToDigits(digits, value));
}

void GisSinCos(double angle, double &sinValue, double &cosValue)
{
  sinValue = std::sin(angle);
  cosValue = std::cos(angle);
}
