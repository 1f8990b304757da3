/*
 * Converts angles between radians and text in degrees, minutes and seconds. Toward text,
 * GisFormatDMS has the angle checked and split into whole parts by the function for its kind, then
 * fills the matching format. From text, ParseAngle lets GisParseDMSText read the parts and a sign
 * character, and passes them to a combining function that checks the range of the result. Angles
 * out of range raise the coordinate error; GisParseDMSText itself ends unreadable text with Abort,
 * which ParseAngle turns into that error.
 */
#include "gis/core/GisDMS.h"

#include "gis/core/GisAngles.h"
#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisTokenizer.h"
#include "gis/core/GisUtilsNumbers.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
// The scale for 15 decimals, 10^15, still fits a 64-bit integer and is exact as a double.
constexpr int kMaxDecimals = 15;

// Format of each kind (plain, longitude, latitude), without and with zero fill, without and
// with decimals. The degree sign is U+00B0.
const char16_t *const kFormats[3][2][2] = {
    {{u"%.1d\u00B0 %.1d' %.1d\"", u"%.1d\u00B0 %.1d' %.1d.%.*d\""},
     {u"%.3d\u00B0 %.2d' %.2d\"", u"%.3d\u00B0 %.2d' %.2d.%.*d\""}},
    {{u"%.1d\u00B0 %.1d' %.1d\" %s", u"%.1d\u00B0 %.1d' %.1d.%.*d\" %s"},
     {u"%.3d\u00B0 %.2d' %.2d\" %s", u"%.3d\u00B0 %.2d' %.2d.%.*d\" %s"}},
    {{u"%.1d\u00B0 %.1d' %.1d\" %s", u"%.1d\u00B0 %.1d' %.1d.%.*d\" %s"},
     {u"%.2d\u00B0 %.2d' %.2d\" %s", u"%.2d\u00B0 %.2d' %.2d.%.*d\" %s"}},
};

// The separators of the parts of an angle text: degree sign, apostrophe, double quote, colon,
// slash and blank.
const QString &PartDelimiters()
{
  static const QString delimiters = QStringLiteral("\u00B0'\":/ ");
  return delimiters;
}

[[noreturn]] void RaiseInvalid(const QString &reference)
{
  throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_COORDINATE_INVALID), reference, 0);
}

[[noreturn]] void RaiseInvalidAngle(double radians)
{
  RaiseInvalid(FloatToStr(radians * RadToDeg));
}

// Within the closed range; NaN is never within.
bool Within(double value, double low, double high)
{
  return value >= low && value <= high;
}

// Knows capitals only, so the text has to be upper-cased first.
bool IsHemisphere(QChar c)
{
  return c == QLatin1Char('E') || c == QLatin1Char('N') || c == QLatin1Char('S') || c == QLatin1Char('W');
}

// Digits, "+", "-" and "." only (the empty text too).
bool IsPlainNumber(const QString &text)
{
  static const QString others = QStringLiteral("+-.");
  for (const QChar c : text)
    if ((c < QLatin1Char('0') || c > QLatin1Char('9')) && !others.contains(c))
      return false;
  return true;
}

// A part that is no number ends the parse with the silent abort.
double PartValue(const QString &token)
{
  try {
    return GisStrToFloatAnySep(token);
  } catch (const EConvertError &) {
    Abort();
  }
}

// A part of 0 (inclusive) to 60 (exclusive).
double MinutesOrSeconds(const QString &token)
{
  const double value = PartValue(token);
  // Written as a negated range test so that NaN aborts as well.
  if (!(value >= 0 && value < 60))
    Abort();
  return value;
}

// The combined angle in radians, within -2π to 2π; value receives it in degrees, which the
// errors name.
double CombinedRadians(int sign, double degrees, double minutes, double seconds, double &value)
{
  // A negative degree value and a negative sign do not cancel out: sign -1 with degrees -10 and
  // minutes 30 gives -10.5. The sign bit is tested instead of "< 0" so that -0.0 degrees with 30
  // minutes still gives -0.5.
  const double factor = (std::signbit(degrees) || sign < 0) ? -1.0 : 1.0;
  value = factor * (std::abs(degrees) + std::abs(minutes) / 60 + std::abs(seconds) / 3600);
  const double radians = value * (kPi / 180);
  if (!Within(radians, -2 * kPi, 2 * kPi))
    RaiseInvalid(FloatToStr(value));
  return radians;
}

} // namespace

void GisRadToDMSParts(double angle, int decimals, int &sign, int &degrees, int &minutes, int &seconds,
                      int64_t &fraction)
{
  if (!Within(angle, -2 * kPi, 2 * kPi))
    RaiseInvalidAngle(angle);
  // The direction is kept apart from the parts, which are split from the absolute value, because 0
  // degrees could not carry a minus.
  sign = angle < 0 ? -1 : 1;
  decimals = std::clamp(decimals, 0, kMaxDecimals);

  double d = std::abs(angle) * RadToDeg;
  const double whole = std::round(d);
  // Converting from radians can leave a whole degree slightly short, such as 29.999999999999996.
  // Without this step the floor below would give 29 degrees, 59 minutes and 59 seconds with a long
  // fraction.
  if (std::abs(d - whole) <= 1e-9)
    d = whole;

  degrees = int(std::floor(d));
  const double m = (d - degrees) * 60;
  minutes = int(std::floor(m));
  const double s = (m - minutes) * 60;
  seconds = int(std::floor(s));
  const int64_t scale = int64_t(std::pow(10.0, decimals));
  // The fraction is a whole number of the last decimal place: 12.3456 seconds with 2 decimals
  // leave 0.3456, and 34.56 rounds to 35.
  fraction = Round((s - seconds) * double(scale));

  // Rounding can fill a whole second, and the carry then has to run from seconds to minutes to
  // degrees in this order. With 0 decimals the scale is 1, so this step is what rounds the
  // seconds: 10 degrees 59 minutes 59.7 seconds gives fraction 1, then 60 seconds, then 60
  // minutes, and ends as 11 degrees 0 minutes 0 seconds.
  if (fraction >= scale) {
    fraction = 0;
    ++seconds;
  }
  if (seconds > 59) {
    seconds = 0;
    ++minutes;
  }
  if (minutes > 59) {
    minutes = 0;
    ++degrees;
  }
}

void GisLatitudeToDMSParts(double angle, int decimals, int &sign, int &degrees, int &minutes, int &seconds,
                           int64_t &fraction)
{
  // The quarter-circle limit is tested here because the general split accepts angles up to a full
  // circle.
  if (!Within(angle, -kPi / 2, kPi / 2))
    RaiseInvalidAngle(angle);
  GisRadToDMSParts(angle, decimals, sign, degrees, minutes, seconds, fraction);
}

void GisLongitudeToDMSParts(double angle, int decimals, int &sign, int &degrees, int &minutes, int &seconds,
                            int64_t &fraction)
{
  // The upper limit is tested before the wrap and the lower one after it. Longitudes counted from
  // 0 to 360 degrees are therefore accepted, 270 becoming -90, while anything below -180 raises.
  // NaN fails this first test.
  if (!(angle <= 2 * kPi))
    RaiseInvalidAngle(angle);
  if (angle > kPi)
    angle -= 2 * kPi;
  if (!Within(angle, -kPi, kPi))
    RaiseInvalidAngle(angle);
  GisRadToDMSParts(angle, decimals, sign, degrees, minutes, seconds, fraction);
}

QString GisFormatDMS(int kind, bool spaces, int decimals, double angle, bool zeroFill)
{
  int sign, degrees, minutes, seconds;
  int64_t fraction;
  QString letter;
  switch (kind) {
  case 0:
    GisRadToDMSParts(angle, decimals, sign, degrees, minutes, seconds, fraction);
    break;
  case 1:
    GisLongitudeToDMSParts(angle, decimals, sign, degrees, minutes, seconds, fraction);
    letter = sign < 0 ? QStringLiteral("W") : QStringLiteral("E");
    break;
  case 2:
    GisLatitudeToDMSParts(angle, decimals, sign, degrees, minutes, seconds, fraction);
    letter = sign < 0 ? QStringLiteral("S") : QStringLiteral("N");
    break;
  default:
    // Raised before kind serves as an index into kFormats.
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_BADPARAM), QStringLiteral("Kind=%1").arg(kind), 0);
  }
  // The split limits its own copy of decimals, so the same limit is repeated here. The width
  // printed for the fraction must match the scale it was computed with.
  decimals = std::clamp(decimals, 0, kMaxDecimals);

  const QString format = QString::fromUtf16(kFormats[kind][zeroFill ? 1 : 0][decimals > 0 ? 1 : 0]);
  // The arguments must follow the order of the placeholders, and count grows with those that the
  // chosen format has.
  TVarRec args[6] = {degrees, minutes, seconds, 0, 0, 0};
  qsizetype count = 3;
  if (decimals > 0) {
    // The placeholder %.*d takes two arguments, the number of digits and then the value. A
    // fraction of 5 with 2 decimals prints as 05; without the width, .05 would read as .5.
    args[count++] = decimals;
    args[count++] = fraction;
  }
  // Both hemisphere kinds end their formats with %s, so the letter goes last.
  if (kind != 0)
    args[count++] = letter;
  QString text = Format(format, args, count);
  // The minus of a plain angle stands before the degrees, also when they are 0.
  if (kind == 0 && sign < 0)
    text.prepend(QLatin1Char('-'));
  // Done on the finished text, so the blank before the hemisphere letter goes too.
  if (!spaces)
    text.remove(QLatin1Char(' '));
  return text;
}

QString GisRadToDMSEx(bool spaces, int decimals, bool zeroFill, double angle)
{
  return GisFormatDMS(0, spaces, decimals, angle, zeroFill);
}

QString GisLongitudeToDMSEx(bool spaces, int decimals, bool zeroFill, double angle)
{
  return GisFormatDMS(1, spaces, decimals, angle, zeroFill);
}

QString GisLatitudeToDMSEx(bool spaces, int decimals, bool zeroFill, double angle)
{
  return GisFormatDMS(2, spaces, decimals, angle, zeroFill);
}

QString GisRadToDMS(double angle)
{
  // An angle of -0.5 gives -28° 38' 52.40".
  return GisRadToDMSEx(true, 2, false, angle);
}

QString GisLongitudeToDMS(double angle)
{
  return GisLongitudeToDMSEx(true, 2, false, angle);
}

QString GisLatitudeToDMS(double angle)
{
  return GisLatitudeToDMSEx(true, 2, false, angle);
}

double GisDMSPartsToRad(int sign, double degrees, double minutes, double seconds)
{
  double value;
  return CombinedRadians(sign, degrees, minutes, seconds, value);
}

double GisDMSPartsToLatitude(int sign, double degrees, double minutes, double seconds)
{
  double value;
  const double radians = CombinedRadians(sign, degrees, minutes, seconds, value);
  // CombinedRadians has let through up to a full circle, so the narrower limit is tested here. The
  // error names the angle in degrees.
  if (!Within(radians, -kPi / 2, kPi / 2))
    RaiseInvalid(FloatToStr(value));
  return radians;
}

double GisDMSPartsToLongitude(int sign, double degrees, double minutes, double seconds)
{
  double value;
  double radians = CombinedRadians(sign, degrees, minutes, seconds, value);
  // Wraps the eastern excess only: 270 degrees become -90, whereas -200 stays as it is and raises
  // below. The value in degrees is shifted along so that both describe the same angle.
  if (radians > kPi) {
    radians -= 2 * kPi;
    value -= 360;
  }
  if (!Within(radians, -kPi, kPi))
    RaiseInvalid(FloatToStr(value));
  return radians;
}

double GisDMSValuesToLatitude(double degrees, double minutes, double seconds)
{
  // The sign argument is neutral here; a negative degrees value, -0.0 included, makes the angle
  // southern.
  return GisDMSPartsToLatitude(1, degrees, minutes, seconds);
}

double GisDMSValuesToLongitude(double degrees, double minutes, double seconds)
{
  return GisDMSPartsToLongitude(1, degrees, minutes, seconds);
}

namespace {

using TCombine = double (*)(int sign, double degrees, double minutes, double seconds);

// Parses the text and combines its parts; the sign characters of plus give +1, those of minus
// -1, any other fails. Every failure becomes the coordinate error naming the text.
double ParseAngle(const QString &text, QStringView plus, QStringView minus, TCombine combine)
{
  try {
    double degrees, minutes, seconds;
    QChar sign;
    GisParseDMSText(text, degrees, minutes, seconds, sign);
    // The two sets also decide which hemisphere letters fit the kind of angle: a latitude text
    // ending in E aborts here.
    if (!plus.contains(sign) && !minus.contains(sign))
      Abort();
    return combine(minus.contains(sign) ? -1 : 1, degrees, minutes, seconds);
  } catch (const Exception &) {
    // Aborts from the parser end here as well, so the caller gets an error that quotes the whole
    // text.
    RaiseInvalid(text);
  }
}

} // namespace

// Reads the text in two ways: first as a single decimal number of degrees, then as one to three
// separated parts. The results are reset at the start, so parts that the text lacks stay 0 and a
// text without minus or letter leaves a blank as sign.
void GisParseDMSText(const QString &text, double &degrees, double &minutes, double &seconds, QChar &sign)
{
  degrees = 0;
  minutes = 0;
  seconds = 0;
  sign = QLatin1Char(' ');

  QString s = text;
  // A decimal comma becomes a point, so the later tests for a fraction need to look for one
  // character only.
  s.replace(QLatin1Char(','), QLatin1Char('.'));
  s = Trim(UpperCase(s));
  // With at least two characters, one is left after the last is cut off, so front() still has
  // something to read.
  if (s.size() > 1) {
    if (IsHemisphere(s.back())) {
      sign = s.back();
      s.chop(1);
    }
    if (IsHemisphere(s.front())) {
      sign = s.front();
      s.remove(0, 1);
    }
  }

  if (IsPlainNumber(s)) {
    double value;
    bool converted = true;
    try {
      value = GisStrToFloatAnySep(s);
    } catch (const EConvertError &) {
      converted = false;
    }
    // A text that passes the character test but does not convert goes on to the tokenizer instead
    // of failing here.
    if (converted) {
      // In this form the minus takes the place of a letter read before, and degrees is returned
      // without its sign.
      if (std::signbit(value))
        sign = QLatin1Char('-');
      degrees = std::abs(value);
      return;
    }
  }

  TGIS_Tokenizer tokenizer;
  tokenizer.Execute(s, PartDelimiters());
  const TStringList &tokens = tokenizer.Result();
  if (tokens.Count() < 1 || tokens.Count() > 3)
    Abort();
  // An empty first part counts as 0 degrees.
  degrees = tokens[0].isEmpty() ? 0 : PartValue(tokens[0]);
  if (tokens.Count() >= 2) {
    // Only the last part given may have a fraction: "10 30.5" is accepted, "10.5 30" aborts. The
    // same rule is applied to the minutes when seconds follow.
    if (tokens[0].contains(QLatin1Char('.')))
      Abort();
    minutes = MinutesOrSeconds(tokens[1]);
  }
  if (tokens.Count() >= 3) {
    if (tokens[1].contains(QLatin1Char('.')))
      Abort();
    seconds = MinutesOrSeconds(tokens[2]);
  }
  // A minus and a hemisphere letter together abort here, so "-10:30W" fails. For "-10:30" degrees
  // stays -10 and sign becomes the minus; CombinedRadians takes the absolute value, so the angle
  // is negated once.
  if (std::signbit(degrees)) {
    if (sign != QLatin1Char(' '))
      Abort();
    sign = QLatin1Char('-');
  }
}

double GisDMSToRad(const QString &text)
{
  // No letters are listed, so a text with a hemisphere, such as "10E", raises.
  return ParseAngle(text, u" +", u"-", GisDMSPartsToRad);
}

double GisDMSToLatitude(const QString &text)
{
  return ParseAngle(text, u" +N", u"-S", GisDMSPartsToLatitude);
}

double GisDMSToLongitude(const QString &text)
{
  return ParseAngle(text, u" +E", u"-W", GisDMSPartsToLongitude);
}
