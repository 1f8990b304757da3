#include "gis/render/GisNumberFormat.h"

#include "gis/render/GisCurrencyForms.h"
#include "gis/render/GisFormatSettings.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

constexpr int kMaxPrecision = 99;
constexpr int kMaxFractionPlaceholders = 20;
constexpr qsizetype kMaxSectionLength = 1024;
constexpr double kTwo63 = 9223372036854775808.0;

[[noreturn]] void RaiseFormatError(const char *what)
{
  throw EConvertError(QString::fromLatin1(what));
}

// The value as the formatter sees it: an exact integer or a double, with its variant type.
struct TNumber
{
  bool IsInteger;
  int64_t Integer;
  double Float;
  TVarType Type;

  double AsDouble() const { return IsInteger ? double(Integer) : Float; }
  bool IsNegative() const { return IsInteger ? Integer < 0 : Float < 0; }
  bool IsPositive() const { return IsInteger ? Integer > 0 : Float > 0; }
};

TNumber NumberOf(const Variant &value)
{
  if (value.IsIntegral())
    return {true, value.AsInt64(), 0, value.VarType()};
  return {false, 0, value.AsDouble(), value.VarType()};
}

uint64_t Magnitude(int64_t value)
{
  return value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
}

QString DecimalDigits(uint64_t value)
{
  return QString::number(value);
}

// Rounds to an integer, an exact half to the even neighbour; beyond 64 bits is a range error.
int64_t ToInt64(const TNumber &n)
{
  if (n.IsInteger)
    return n.Integer;
  const double rounded = std::nearbyint(n.Float);
  if (!(rounded >= -kTwo63 && rounded < kTwo63))
    RaiseFormatError("Number out of range");
  return Round(n.Float);
}

// The non-finite values keep the platform's texts.
bool IsFinite(const TNumber &n)
{
  return n.IsInteger || std::isfinite(n.Float);
}

// std::to_chars of a magnitude, in the given form.
std::string CharsOf(double magnitude, std::chars_format form, int precision)
{
  char buffer[1100];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, magnitude, form, precision);
  if (written.ec != std::errc())
    RaiseFormatError("Number too long");
  return std::string(buffer, written.ptr);
}

// Integer and fraction digits of a value in fixed notation with the given decimals (correctly
// rounded), and whether a minus sign belongs before them (not for a value that rounds to zero).
struct TFixed
{
  bool Negative;
  QString IntegerDigits;
  QString FractionDigits;
};

TFixed FixedOf(const TNumber &n, int decimals)
{
  if (n.IsInteger)
    return {n.Integer < 0, DecimalDigits(Magnitude(n.Integer)), QString(decimals, QLatin1Char('0'))};
  const std::string text = CharsOf(std::abs(n.Float), std::chars_format::fixed, decimals);
  const size_t point = text.find('.');
  TFixed fixed{false, QString::fromLatin1(text.substr(0, point)),
               point == std::string::npos ? QString() : QString::fromLatin1(text.substr(point + 1))};
  const bool zero = fixed.IntegerDigits.count(QLatin1Char('0')) == fixed.IntegerDigits.size() &&
                    fixed.FractionDigits.count(QLatin1Char('0')) == fixed.FractionDigits.size();
  fixed.Negative = n.Float < 0 && !zero;
  return fixed;
}

QString Grouped(const QString &digits, QChar separator)
{
  QString result;
  for (qsizetype i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0)
      result += separator;
    result += digits[i];
  }
  return result;
}

// The magnitude in fixed notation, grouped when asked.
QString FixedMagnitude(const TFixed &fixed, bool grouped, const TGIS_FormatSettings &s)
{
  QString result = grouped ? Grouped(fixed.IntegerDigits, s.ThousandSeparator) : fixed.IntegerDigits;
  if (!fixed.FractionDigits.isEmpty())
    result += s.DecimalSeparator + fixed.FractionDigits;
  return result;
}

QString FixedText(const TNumber &n, int decimals, bool grouped, const TGIS_FormatSettings &s)
{
  const TFixed fixed = FixedOf(n, decimals);
  return (fixed.Negative ? QStringLiteral("-") : QString()) + FixedMagnitude(fixed, grouped, s);
}

// "E" followed by the exponent's sign and at least three digits.
QString ExponentText(int exponent)
{
  return QStringLiteral("E%1%2").arg(exponent < 0 ? QLatin1Char('-') : QLatin1Char('+'))
      .arg(std::abs(exponent), 3, 10, QLatin1Char('0'));
}

QString ScientificText(double value, int decimals, const TGIS_FormatSettings &s)
{
  const std::string text = CharsOf(std::abs(value), std::chars_format::scientific, decimals);
  const size_t e = text.find('e');
  QString mantissa = QString::fromLatin1(text.substr(0, e));
  mantissa.replace(QLatin1Char('.'), s.DecimalSeparator);
  return (value < 0 ? QStringLiteral("-") : QString()) + mantissa + ExponentText(std::atoi(text.c_str() + e + 1));
}

// The platform's general number text, its exponent (if any) written with a sign and three digits.
QString GeneralFloatText(double value, int precision, const TGIS_FormatSettings &s)
{
  QString text = FloatToStrGeneral(value, precision, s.DecimalSeparator);
  const qsizetype e = text.indexOf(QLatin1Char('E'));
  if (e < 0 || !std::isfinite(value))
    return text;
  return text.left(e) + ExponentText(text.mid(e + 1).toInt());
}

int DefaultGeneralPrecision(TVarType type)
{
  switch (type) {
  case varSmallint:
  case varWord:
    return 5;
  case varSingle:
    return 7;
  case varDouble:
  case varCurrency:
    return 15;
  case varShortInt:
  case varByte:
    return 3;
  case varInt64:
  case varUInt64:
    return 19;
  default:
    return 10;
  }
}

QString GeneralText(const TNumber &n, int precision, bool hasPrecision, const TGIS_FormatSettings &s)
{
  if (!hasPrecision || precision == 0)
    precision = DefaultGeneralPrecision(n.Type);
  if (n.IsInteger) {
    const QString plain = IntToStr(n.Integer);
    if (precision >= plain.size())
      return plain;
  }
  return GeneralFloatText(n.AsDouble(), precision, s);
}

QString CurrencyText(const TNumber &n, int decimals, const TGIS_FormatSettings &s)
{
  const TFixed fixed = FixedOf(n, decimals);
  const QString amount = FixedMagnitude(fixed, true, s);
  if (fixed.Negative)
    return GisCurrencyForm(GisNegativeCurrencyForms[std::clamp(s.NegCurrFormat, 0, GisNegativeCurrencyFormCount - 1)],
                           s.CurrencyString, amount);
  return GisCurrencyForm(GisPositiveCurrencyForms[std::clamp(s.CurrencyFormat, 0, GisCurrencyFormCount - 1)],
                         s.CurrencyString, amount);
}

// "D": the integer's digits, zeros put in front up to the precision.
QString IntegerText(const TNumber &n, int precision)
{
  const int64_t value = ToInt64(n);
  const QString digits = DecimalDigits(Magnitude(value));
  const QString padded = digits.size() < precision ? digits.rightJustified(precision, QLatin1Char('0')) : digits;
  return value < 0 ? QLatin1Char('-') + padded : padded;
}

// A letter of "CDEFGNPRX" (either case), then nothing or decimal digits only.
bool IsStandardFormat(const QString &format, int &precision, bool &hasPrecision)
{
  if (format.isEmpty() || !QStringLiteral("CcDdEeFfGgNnPpRrXx").contains(format[0]))
    return false;
  precision = 0;
  hasPrecision = format.size() > 1;
  for (qsizetype i = 1; i < format.size(); ++i) {
    const char16_t c = format[i].unicode();
    if (c < u'0' || c > u'9')
      return false;
    precision = std::min(precision * 10 + (c - u'0'), kMaxPrecision);
  }
  return true;
}

QString StandardText(char16_t letter, int precision, bool hasPrecision, const TNumber &n, const TGIS_FormatSettings &s)
{
  auto orDefault = [&](int value) { return hasPrecision ? precision : value; };
  if (!IsFinite(n) && letter != u'X' && letter != u'x' && letter != u'D' && letter != u'd')
    return FloatToStr(n.Float);
  switch (letter) {
  case u'C':
  case u'c':
    return CurrencyText(n, orDefault(2), s);
  case u'D':
  case u'd':
    return IntegerText(n, orDefault(0));
  case u'E':
    return ScientificText(n.AsDouble(), orDefault(6), s);
  case u'e':
    return ScientificText(n.AsDouble(), orDefault(6), s).toLower();
  case u'F':
  case u'f':
    return FixedText(n, orDefault(2), false, s);
  case u'G':
    return GeneralText(n, precision, hasPrecision, s).toUpper();
  case u'g':
    return GeneralText(n, precision, hasPrecision, s).toLower();
  case u'N':
  case u'n':
    return FixedText(n, orDefault(2), true, s);
  case u'P':
  case u'p':
    return FixedText(TNumber{false, 0, n.AsDouble() * 100, varDouble}, orDefault(2), true, s) + QStringLiteral(" %");
  case u'R':
  case u'r':
    return FloatToStr(n.AsDouble(), s.DecimalSeparator);
  case u'X':
    return IntToHex(uint64_t(ToInt64(n)), orDefault(0));
  default:  // 'x'
    return IntToHex(uint64_t(ToInt64(n)), orDefault(0)).toLower();
  }
}

// --- Custom patterns ---------------------------------------------------------------------------

// What a section asks for: the placeholders before and after the first "," or ".", the index of
// the first "0" placeholder (-1 when none), and which characters a "\" makes literal.
struct TSectionLayout
{
  int IntegerPlaceholders = 0;
  int FractionPlaceholders = 0;
  qsizetype ZeroMark = -1;
  QList<bool> Escaped;
};

TSectionLayout LayoutOf(const QString &section)
{
  TSectionLayout layout;
  layout.Escaped.fill(false, section.size());
  bool inFraction = false;
  for (qsizetype i = 0; i < section.size(); ++i) {
    const QChar c = section[i];
    if (c == QLatin1Char('\\') && i + 1 < section.size()) {
      layout.Escaped[++i] = true;
      continue;
    }
    if (c == QLatin1Char(',') || c == QLatin1Char('.')) {
      inFraction = true;
    } else if (c == QLatin1Char('#') || c == QLatin1Char('0')) {
      (inFraction ? layout.FractionPlaceholders : layout.IntegerPlaceholders)++;
      if (c == QLatin1Char('0') && layout.ZeroMark < 0)
        layout.ZeroMark = i;
    }
  }
  return layout;
}

// The value rounded to the given decimals: its value times 10^decimals rounded to an integer, an
// exact half to the even neighbour. Where that integer passes 64 bits the fraction no longer
// matters and the value is written as it is.
TFixed RoundedDigits(const TNumber &n, int decimals)
{
  if (n.IsInteger)
    return FixedOf(n, decimals);
  if (!std::isfinite(n.Float))
    RaiseFormatError("Number out of range");
  const double scaled = std::abs(n.Float) * std::pow(10.0, decimals);
  if (!(std::nearbyint(scaled) < kTwo63))
    return FixedOf(n, decimals);
  const QString digits = DecimalDigits(uint64_t(Round(scaled))).rightJustified(decimals + 1, QLatin1Char('0'));
  TFixed fixed{false, digits.left(digits.size() - decimals), digits.right(decimals)};
  fixed.Negative = n.Float < 0 && Round(scaled) != 0;
  return fixed;
}

// Writes one section from its last character to its first, taking digits from the last fraction
// digit leftwards. "#" leaves out trailing fraction zeros and a lone zero integer part; "0" always
// writes a digit; "." appears only after a written fraction digit; other characters stand as they
// are. The leftmost placeholder takes all remaining high digits and then the sign.
QString CustomSection(const QString &section, const TNumber &n)
{
  const TSectionLayout layout = LayoutOf(section);
  const int fractionCount = layout.FractionPlaceholders;
  if (fractionCount > kMaxFractionPlaceholders)
    RaiseFormatError("Too many fraction placeholders");
  const TFixed digits = RoundedDigits(n, fractionCount);
  const bool hasIntegerPart = digits.IntegerDigits != QLatin1String("0");

  qsizetype fractionNext = digits.FractionDigits.size() - 1;
  qsizetype integerNext = digits.IntegerDigits.size() - 1;
  bool inFraction = fractionCount > 0;
  bool seen = false;
  int remaining = layout.IntegerPlaceholders + fractionCount;
  QString out;

  auto take = [&](QChar &digit) {
    if (fractionNext >= 0) {
      digit = digits.FractionDigits[fractionNext];
      if (fractionNext-- == 0)
        inFraction = false;
      return true;
    }
    if (integerNext >= 0) {
      digit = digits.IntegerDigits[integerNext--];
      return true;
    }
    return false;
  };
  auto placeholderMet = [&] {
    if (--remaining != 0)
      return;
    QChar digit;
    while (take(digit))
      out += digit;
    if (digits.Negative)
      out += QLatin1Char('-');
  };

  for (qsizetype i = section.size() - 1; i >= 0; --i) {
    const QChar c = section[i];
    QChar digit;
    if (layout.Escaped[i]) {
      out += c;
    } else if (c == QLatin1Char('\\')) {
      // Only escapes.
    } else if (c == QLatin1Char('#')) {
      if (inFraction) {
        // Trailing fraction zeros are left out.
        take(digit);
        if (digit != QLatin1Char('0') || seen) {
          out += digit;
          seen = true;
        }
      } else {
        bool has = take(digit);
        if (!has && layout.ZeroMark >= 0 && layout.ZeroMark < i) {
          digit = QLatin1Char('0');
          has = true;
        }
        if (has && (seen || hasIntegerPart))
          out += digit;
      }
      placeholderMet();
    } else if (c == QLatin1Char('0')) {
      if (inFraction) {
        seen = true;
        take(digit);
      } else if (!take(digit)) {
        digit = QLatin1Char('0');
      }
      out += digit;
      placeholderMet();
    } else if (c == QLatin1Char('.')) {
      if (seen)
        out += c;
    } else {
      out += c;
    }
    if (out.size() > kMaxSectionLength)
      RaiseFormatError("Formatted number too long");
  }
  std::reverse(out.begin(), out.end());
  return out;
}

// One section: the whole value; two: negatives by the second, with their magnitude; three or
// more: positives, negatives (magnitude) and zero (the integer 0) by the first, middle and last.
QString CustomText(const QString &format, const TNumber &n)
{
  const qsizetype first = format.indexOf(QLatin1Char(';'));
  if (first < 0)
    return CustomSection(format, n);
  auto magnitudeOf = [&]() -> TNumber {
    if (!n.IsInteger)
      return {false, 0, std::abs(n.Float), n.Type};
    // The magnitude of the smallest 64-bit integer does not fit 64 bits: it goes as a double.
    if (n.Integer == INT64_MIN)
      return {false, 0, kTwo63, n.Type};
    return {true, -n.Integer, 0, n.Type};
  };
  if (!IsFinite(n))
    RaiseFormatError("Number out of range");
  const qsizetype last = format.lastIndexOf(QLatin1Char(';'));
  if (first == last)
    return n.IsNegative() ? CustomSection(format.mid(first + 1), magnitudeOf()) : CustomSection(format.left(first), n);
  if (n.IsPositive())
    return CustomSection(format.left(first), n);
  if (n.IsNegative())
    return CustomSection(format.mid(first + 1, last - first - 1), magnitudeOf());
  return CustomSection(format.mid(last + 1), TNumber{true, 0, 0, varInteger});
}

} // namespace

QString GisFormatNumber(const QString &format, const Variant &value, const TGIS_FormatSettings &settings)
{
  const TNumber n = NumberOf(value);
  int precision = 0;
  bool hasPrecision = false;
  if (IsStandardFormat(format, precision, hasPrecision))
    return StandardText(format[0].unicode(), precision, hasPrecision, n, settings);
  return CustomText(format, n);
}
