/*
 * Expands a format string into text in one pass from left to right. Run copies plain characters
 * and hands each conversion to Conversion, which parses the index, alignment, width and precision,
 * takes the argument, lets Convert turn it into text and pads the result. The parsing methods
 * share a position passed by reference and a counter of the next argument, which "*", an index and
 * the conversion itself all move, so the order of their calls matters. A mismatch throws, so no
 * partial text is returned.
 */
#include "platform/rtl/Format.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>
#include <charconv>

namespace {

[[noreturn]] void RaiseInvalid(const QString &format)
{
  throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
}

[[noreturn]] void RaiseNoArgument(const QString &format)
{
  throw EConvertError(QStringLiteral("No argument for format '%1'").arg(format));
}

QString FixedDigits(double value, int decimals)
{
  // The largest double has 309 digits before the point; with a sign, the point and the at most 18
  // decimals the caller allows, 400 bytes suffice.
  char buffer[400];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return QString::fromLatin1(buffer, written.ptr - buffer);
}

QString WithThousands(const QString &fixed)
{
  const qsizetype start = fixed.startsWith(QLatin1Char('-')) ? 1 : 0;
  qsizetype pointAt = fixed.indexOf(QLatin1Char('.'));
  if (pointAt < 0)
    pointAt = fixed.size();
  QString result = fixed;
  // Working from right to left keeps the remaining positions valid: "1234567.89" gets commas at 4,
  // then at 1. Stopping at start keeps "-123456" from becoming "-,123,456".
  for (qsizetype at = pointAt - 3; at > start; at -= 3)
    result.insert(at, QLatin1Char(','));
  return result;
}

QString Exponential(double value, int precision)
{
  if (std::isnan(value))
    return QStringLiteral("NAN");
  if (std::isinf(value))
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  // Precision counts all digits, so one less goes after the point: 1234.5 with precision 5 gives
  // "1.2345E+003".
  precision = std::clamp(precision, 1, 18);
  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, precision - 1);
  // The exponent comes with at least two digits; Delphi writes at least three.
  QString text = QString::fromLatin1(buffer, written.ptr - buffer).toUpper();
  const qsizetype e = text.indexOf(QLatin1Char('E'));
  // Skips the "E" and the sign, leaving the exponent's digits to pad.
  QString exponentDigits = text.mid(e + 2);
  return text.left(e + 2) + exponentDigits.rightJustified(3, QLatin1Char('0'));
}

class Formatter
{
public:
  Formatter(const QString &format, const TVarRec *args, qsizetype count)
      : FFormat(format), FArgs(args), FCount(count) {}

  QString Run()
  {
    QString out;
    const qsizetype n = FFormat.size();
    qsizetype i = 0;
    while (i < n) {
      const QChar c = FFormat[i++];
      if (c != QLatin1Char('%')) {
        out += c;
        continue;
      }
      if (i >= n)
        RaiseInvalid(FFormat);
      if (FFormat[i] == QLatin1Char('%')) {
        out += QLatin1Char('%');
        ++i;
        continue;
      }
      out += Conversion(i);
    }
    return out;
  }

private:
  // Reads digits or "*"; -1 when neither is there.
  int Number(qsizetype &i)
  {
    if (i < FFormat.size() && FFormat[i] == QLatin1Char('*')) {
      ++i;
      const TVarRec &arg = Next();
      if (arg.VKind() != TVarRec::vtInteger)
        RaiseInvalid(FFormat);
      return int(arg.VInteger());
    }
    // -1 keeps "no number" apart from a written 0. The limit is checked at each digit, so the
    // value cannot overflow an int.
    int value = -1;
    while (i < FFormat.size() && FFormat[i].isDigit() && FFormat[i].unicode() < 128) {
      value = (value < 0 ? 0 : value) * 10 + (FFormat[i].unicode() - u'0');
      if (value > 100000)
        RaiseInvalid(FFormat);
      ++i;
    }
    return value;
  }

  const TVarRec &Next()
  {
    if (FNext >= FCount)
      RaiseNoArgument(FFormat);
    return FArgs[FNext++];
  }

  QString Conversion(qsizetype &i)
  {
    const qsizetype n = FFormat.size();
    // An index "n:" selects the argument; a width may look the same until ":" follows.
    bool leftAlign = false;
    int width = Number(i);
    if (i < n && FFormat[i] == QLatin1Char(':')) {
      if (width < 0)
        width = 0;
      // Later conversions go on from here: after "%1:s" a plain "%s" takes the argument with index
      // 2.
      FNext = width;
      width = -1;
      ++i;
    }
    // Either no number was there or it was the index, so the alignment sign and the width may
    // still follow.
    if (width < 0) {
      if (i < n && FFormat[i] == QLatin1Char('-')) {
        leftAlign = true;
        ++i;
      }
      width = Number(i);
    }
    int precision = -1;
    if (i < n && FFormat[i] == QLatin1Char('.')) {
      ++i;
      precision = Number(i);
      // A point without digits means precision 0, unlike no point at all, which leaves -1 and so
      // the type's default.
      if (precision < 0)
        precision = 0;
    }
    if (i >= n)
      RaiseInvalid(FFormat);
    const char16_t type = FFormat[i++].toUpper().unicode();
    // Taken only now, after any "*" for width and precision, so those arguments come before the
    // value.
    const TVarRec &arg = Next();
    QString text = Convert(type, arg, precision);
    if (width > text.size())
      text = leftAlign ? text.leftJustified(width) : text.rightJustified(width);
    return text;
  }

  QString Convert(char16_t type, const TVarRec &arg, int precision)
  {
    switch (type) {
    case u'D':
    case u'U': {
      if (arg.VKind() != TVarRec::vtInteger)
        RaiseInvalid(FFormat);
      const int64_t value = arg.VInteger();
      // The unsigned form shows the low 32 bits: -1 gives 4294967295.
      QString digits = type == u'U' ? QString::number(uint64_t(value) & 0xFFFFFFFFu)
                                    : QString::number(value);
      const bool negative = digits.startsWith(QLatin1Char('-'));
      if (negative)
        digits.remove(0, 1);
      if (precision > digits.size())
        digits = digits.rightJustified(precision, QLatin1Char('0'));
      return negative ? QLatin1Char('-') + digits : digits;
    }
    case u'X': {
      if (arg.VKind() != TVarRec::vtInteger)
        RaiseInvalid(FFormat);
      const int64_t value = arg.VInteger();
      // A negative value that fits 32 bits is cut to them, so -1 becomes 0xFFFFFFFF and not 64 set
      // bits.
      const uint64_t bits = (value >= INT32_MIN && value <= INT32_MAX) ? uint64_t(uint32_t(value)) : uint64_t(value);
      return IntToHex(bits, precision < 0 ? 0 : precision);
    }
    case u'E':
    case u'F':
    case u'G':
    case u'N': {
      if (arg.VKind() != TVarRec::vtFloat)
        RaiseInvalid(FFormat);
      const double value = arg.VFloat();
      if (type == u'E')
        return Exponential(value, precision < 0 ? 15 : precision);
      if (type == u'G')
        return FloatToStrGeneral(value, precision < 0 ? 15 : precision);
      // These have no digits to round or group.
      if (std::isnan(value) || std::isinf(value))
        return FloatToStr(value);
      const QString fixed = FixedDigits(value, precision < 0 ? 2 : std::min(precision, 18));
      return type == u'N' ? WithThousands(fixed) : fixed;
    }
    case u'S': {
      if (arg.VKind() != TVarRec::vtString)
        RaiseInvalid(FFormat);
      return precision >= 0 ? arg.VString().left(precision) : arg.VString();
    }
    default:
      RaiseInvalid(FFormat);
    }
  }

  const QString &FFormat;
  const TVarRec *FArgs;
  qsizetype FCount;
  qsizetype FNext = 0;
};

} // namespace

QString Format(const QString &format, const TVarRec *args, qsizetype count)
{
  return Formatter(format, args, count).Run();
}

QString Format(const QString &format, std::initializer_list<TVarRec> args)
{
  return Format(format, args.begin(), qsizetype(args.size()));
}
