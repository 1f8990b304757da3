/*
 * Converts between text and numbers or booleans, and offers 1-based substring, search, trimming
 * and case helpers. Each conversion from text has a Try function that does the parsing and reports
 * failure by its result; the raising and defaulting variants only wrap it. Integers go through
 * ParseInteger, which takes the allowed range as arguments, and floating-point text is checked by
 * hand before the C library converts it. Case helpers come in two kinds, ASCII-only and
 * Unicode-aware, which differ on letters such as "é".
 */
#include "platform/rtl/SysUtils.h"

#include "platform/rtl/Exception.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <cmath>
#include <limits>

namespace {

// Counts every control character as blank along with the space, but not U+00A0 or other Unicode
// spaces.
inline bool IsBlank(QChar c) { return c.unicode() <= 32; }

inline char16_t AsciiUpper(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }
inline char16_t AsciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

// Parses the integer grammar; false on anything else or on overflow of [min, max].
bool ParseInteger(const QString &text, int64_t min, int64_t max, int64_t &out)
{
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && text[i] == QLatin1Char(' '))
    ++i;
  bool negative = false;
  if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
    negative = text[i] == QLatin1Char('-');
    ++i;
  }
  int base = 10;
  if (i < n && text[i] == QLatin1Char('$')) {
    base = 16;
    // The look at i + 1 keeps a lone "0" a decimal number.
    ++i;
  } else if (i + 1 < n && text[i] == QLatin1Char('0') && (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
    base = 16;
    i += 2;
  }
  // Rejects empty text as well as a bare sign or prefix such as "-" or "$".
  if (i >= n)
    return false;
  // Accumulate as a negative number so that the minimum of the range fits.
  const int64_t limit = negative ? min : -max;
  int64_t acc = 0;
  for (; i < n; ++i) {
    const char16_t c = text[i].unicode();
    int digit;
    if (c >= u'0' && c <= u'9')
      digit = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f')
      digit = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F')
      digit = c - u'A' + 10;
    else
      return false;
    // Tests before multiplying, so acc cannot overflow. Division truncates toward zero, which
    // makes the bound exact: with max 2147483647 and acc -214748364, digit 7 gives the bound
    // -2147483640 / 10 = -214748364 and passes, while digit 8 gives -214748363 and fails.
    if (acc < (limit + digit) / base)
      return false;
    acc = acc * base - digit;
  }
  if (!negative) {
    if (acc < -max)
      return false;
    acc = -acc;
  }
  out = acc;
  return true;
}

// Being noreturn, it lets the callers return their value variable, which is set only when parsing
// succeeded.
[[noreturn]] void RaiseNotInteger(const QString &text)
{
  throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

} // namespace

QString Copy(const QString &text, qsizetype index, qsizetype count)
{
  // A start before the text moves to 1 without shortening the count: Copy("abc", 0, 2) is "ab". A
  // count beyond the end is cut by mid.
  if (index < 1)
    index = 1;
  if (count <= 0 || index > text.size())
    return QString();
  return text.mid(index - 1, count);
}

qsizetype Pos(const QString &sub, const QString &text)
{
  return PosEx(sub, text, 1);
}

qsizetype PosEx(const QString &sub, const QString &text, qsizetype offset)
{
  if (sub.isEmpty() || offset < 1 || offset > text.size())
    return 0;
  // indexOf counts from 0 and gives -1 when nothing is found, so adding 1 yields both the 1-based
  // position and 0 for "not found". PosEx("b", "abcb", 3) searches from 2, finds 3 and returns 4.
  return text.indexOf(sub, offset - 1) + 1;
}

QString Trim(const QString &text)
{
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && IsBlank(text[first]))
    ++first;
  // Stopping at first keeps the two ends from crossing, so text made of blanks alone gives an
  // empty string.
  while (last > first && IsBlank(text[last - 1]))
    --last;
  return text.mid(first, last - first);
}

QString TrimLeft(const QString &text)
{
  qsizetype first = 0;
  while (first < text.size() && IsBlank(text[first]))
    ++first;
  return text.mid(first);
}

QString TrimRight(const QString &text)
{
  qsizetype last = text.size();
  while (last > 0 && IsBlank(text[last - 1]))
    --last;
  return text.left(last);
}

// Changes only a to z; "é" stays as it is. AnsiUpperCase handles such letters.
QString UpperCase(const QString &text)
{
  QString result = text;
  for (QChar &c : result)
    c = QChar(AsciiUpper(c.unicode()));
  return result;
}

QString LowerCase(const QString &text)
{
  QString result = text;
  for (QChar &c : result)
    c = QChar(AsciiLower(c.unicode()));
  return result;
}

int CompareText(const QString &a, const QString &b)
{
  // The first difference after raising a to z decides, and otherwise the length does:
  // CompareText("abc", "AB") is 1. Only the sign has meaning to callers. As letters are compared
  // in upper case, "_" sorts after them.
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    const int d = int(AsciiUpper(a[i].unicode())) - int(AsciiUpper(b[i].unicode()));
    if (d != 0)
      return d;
  }
  return int(a.size() - b.size());
}

bool SameText(const QString &a, const QString &b)
{
  // Unequal lengths settle the answer without looking at the characters.
  return a.size() == b.size() && CompareText(a, b) == 0;
}

// These four follow Unicode case rules through QString, not the locale of the user. The result may
// be longer than the input, as "ß" becomes "SS".
QString AnsiUpperCase(const QString &text) { return text.toUpper(); }
QString AnsiLowerCase(const QString &text) { return text.toLower(); }
int AnsiCompareText(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive); }
bool AnsiSameText(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString IntToStr(int64_t value)
{
  return QString::number(value);
}

QString IntToHex(uint64_t value, int digits)
{
  // digits is a minimum width: IntToHex(255, 4) is "00FF", while longer numbers are not cut. A
  // negative argument arrives as its 64-bit pattern and gives 16 digits.
  return QString::number(value, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

// Looks only at the prefix after an optional sign; whether valid digits follow is left to
// ParseInteger.
static bool IsHexadecimal(const QString &text)
{
  const QString t = text.trimmed();
  const qsizetype at = (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) ? 1 : 0;
  return t.mid(at, 1) == QLatin1String("$") || t.mid(at, 2).compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0;
}

bool TryStrToInt(const QString &text, int32_t &value)
{
  int64_t wide;
  if (ParseInteger(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), wide)) {
    value = int32_t(wide);
    return true;
  }
  // A hexadecimal number is the value's bit pattern and may use the top bit ($FFFFFFFF is -1).
  if (IsHexadecimal(text) &&
      ParseInteger(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<uint32_t>::max(), wide)) {
    // The cast through uint32_t keeps the low 32 bits: $FFFFFFFF is read as 4294967295 and becomes
    // -1.
    value = int32_t(uint32_t(wide));
    return true;
  }
  return false;
}

bool TryStrToInt64(const QString &text, int64_t &value)
{
  if (ParseInteger(text, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), value))
    return true;
  if (!IsHexadecimal(text))
    return false;
  // As for 32 bits: the top bit of a hexadecimal number is the sign. Read the lower digits
  // on their own and put the top one back in.
  const QString t = text.trimmed();
  // A sign in front would conflict with the one held in the top bit, so signed text gets no second
  // chance.
  if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+')))
    return false;
  const qsizetype digitsAt = t.startsWith(QLatin1Char('$')) ? 1 : 2;
  const QString digits = t.mid(digitsAt);
  // Only with exactly 16 digits does the first one hold the sign bit.
  if (digits.size() != 16)
    return false;
  int64_t low;
  bool topOk = false;
  const uint64_t top = digits.left(1).toULongLong(&topOk, 16);
  // Fifteen digits take at most 60 bits, so they fit in int64. For $FFFFFFFFFFFFFFFF, top is 15
  // and low is fifteen F digits; joined, all 64 bits are set and the value is -1.
  if (!topOk || !ParseInteger(QLatin1Char('$') + digits.mid(1), 0, std::numeric_limits<int64_t>::max(), low))
    return false;
  value = int64_t((top << 60) | uint64_t(low));
  return true;
}

int32_t StrToInt(const QString &text)
{
  int32_t value;
  if (!TryStrToInt(text, value))
    RaiseNotInteger(text);
  return value;
}

int64_t StrToInt64(const QString &text)
{
  int64_t value;
  if (!TryStrToInt64(text, value))
    RaiseNotInteger(text);
  return value;
}

int32_t StrToIntDef(const QString &text, int32_t defaultValue)
{
  int32_t value;
  // value is read only after a successful parse, so it needs no initial value.
  return TryStrToInt(text, value) ? value : defaultValue;
}

int64_t StrToInt64Def(const QString &text, int64_t defaultValue)
{
  int64_t value;
  return TryStrToInt64(text, value) ? value : defaultValue;
}

// Accepts blanks at both ends, a sign, digits with at most one separator, and an exponent. Words
// such as "INF" and hexadecimal forms, which strtod_l would take, fail here for want of matching
// grammar. value changes only on success.
bool TryStrToFloat(const QString &text, double &value, QChar decimalSeparator)
{
  // Validate the grammar on the UTF-16 text, copying an ASCII form for from_chars.
  std::string ascii;
  ascii.reserve(size_t(text.size()));
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && IsBlank(text[i]))
    ++i;
  qsizetype end = n;
  while (end > i && IsBlank(text[end - 1]))
    --end;
  if (i < end && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
    // A plus sign is dropped, since the converted number is the same without it.
    if (text[i] == QLatin1Char('-'))
      ascii.push_back('-');
    ++i;
  }
  int mantissaDigits = 0;
  bool separatorSeen = false;
  for (; i < end; ++i) {
    const QChar c = text[i];
    if (c.unicode() >= u'0' && c.unicode() <= u'9') {
      ascii.push_back(char(c.unicode()));
      ++mantissaDigits;
    } else if (c == decimalSeparator && !separatorSeen) {
      separatorSeen = true;
      // Whatever separator the caller uses, the copy gets the point that the C locale expects. A
      // second separator ends the loop and fails at the check that all text was used.
      ascii.push_back('.');
    } else {
      break;
    }
  }
  // Digits on one side of the separator are enough: ".5" and "5." pass, a lone "." does not.
  if (mantissaDigits == 0)
    return false;
  if (i < end && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
    ascii.push_back('e');
    ++i;
    if (i < end && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
      ascii.push_back(char(text[i].unicode()));
      ++i;
    }
    int exponentDigits = 0;
    for (; i < end && text[i].unicode() >= u'0' && text[i].unicode() <= u'9'; ++i) {
      ascii.push_back(char(text[i].unicode()));
      ++exponentDigits;
    }
    // "1e" and "1e+" are refused instead of being read as 1.
    if (exponentDigits == 0)
      return false;
  }
  if (i != end)
    return false;
  // The C locale's reader: the process locale must not change what a stored number means.
  static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
  char *stop = nullptr;
  // strtod_l sets errno on a range error but does not reset it on success, so a value left by an
  // earlier call would mislead the test below.
  errno = 0;
  const double parsed = strtod_l(ascii.c_str(), &stop, cLocale);
  if (stop != ascii.c_str() + ascii.size())
    return false;
  // Underflow reads as zero (or the nearest subnormal); overflow is not a valid number.
  if (errno == ERANGE && std::isinf(parsed))
    return false;
  value = parsed;
  return true;
}

double StrToFloat(const QString &text, QChar decimalSeparator)
{
  double value;
  if (!TryStrToFloat(text, value, decimalSeparator))
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
  return value;
}

double StrToFloatDef(const QString &text, double defaultValue, QChar decimalSeparator)
{
  double value;
  return TryStrToFloat(text, value, decimalSeparator) ? value : defaultValue;
}

QString FloatToStrGeneral(double value, int precision, QChar decimalSeparator)
{
  if (std::isnan(value))
    return QStringLiteral("NAN");
  if (std::isinf(value))
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  // Also catches negative zero, which therefore loses its sign.
  if (value == 0)
    return QStringLiteral("0");
  precision = std::clamp(precision, 1, 18);

  // Significant digits and the decimal exponent of the first one.
  char buffer[64];
  // Scientific form has one digit before the point, so precision - 1 after it makes precision
  // significant digits. The exponent is read from the rounded result: 999.96 at precision 4
  // becomes 1.000e+03 and prints as "1000".
  const auto written = std::to_chars(buffer, buffer + sizeof buffer - 1, value, std::chars_format::scientific, precision - 1);
  *written.ptr = 0;
  const char *p = buffer;
  const bool negative = *p == '-';
  if (negative)
    ++p;
  std::string digits;
  for (; *p && *p != 'e'; ++p)
    if (*p != '.')
      digits.push_back(*p);
  const int exponent = std::atoi(p + 1);
  // Trailing zeros carry no information here; the fixed layout below puts back those the integer
  // part needs.
  while (digits.size() > 1 && digits.back() == '0')
    digits.pop_back();

  QString result;
  if (negative)
    result += QLatin1Char('-');
  const int digitCount = int(digits.size());
  // Fixed notation is used while the integer part fits the precision and at most three zeros
  // follow the separator. 0.00012 has exponent -4, and -3 is still allowed; 0.00001 has -5 and
  // prints as "1E-5". At precision 15, 1e15 needs 16 digits and prints as "1E15".
  if (exponent + 1 > precision || exponent + 1 < -3) {
    result += QLatin1Char(digits[0]);
    if (digitCount > 1) {
      result += decimalSeparator;
      result += QLatin1String(digits.data() + 1, digitCount - 1);
    }
    result += QLatin1Char('E');
    result += QString::number(exponent);
  } else if (exponent >= 0) {
    const int integerDigits = exponent + 1;
    // Pads with zeros where the digits run out: 1500 has digits "15" and exponent 3, so two zeros
    // follow. 12.5 has "125" and exponent 1, leaving "5" for after the separator.
    for (int k = 0; k < integerDigits; ++k)
      result += QLatin1Char(k < digitCount ? digits[size_t(k)] : '0');
    if (digitCount > integerDigits) {
      result += decimalSeparator;
      result += QLatin1String(digits.data() + integerDigits, digitCount - integerDigits);
    }
  } else {
    result += QLatin1Char('0');
    result += decimalSeparator;
    // The first digit stands at place -exponent after the separator, so one zero fewer goes before
    // it: exponent -3 gives "0.00" and then the digits.
    result += QString(-exponent - 1, QLatin1Char('0'));
    result += QLatin1String(digits.data(), digitCount);
  }
  return result;
}

QString FloatToStr(double value, QChar decimalSeparator)
{
  // Fifteen digits hide binary rounding noise, so 0.1 + 0.2 prints as "0.3". Doubles that differ
  // only beyond them print alike and do not all read back exactly.
  return FloatToStrGeneral(value, 15, decimalSeparator);
}

QString BoolToStr(bool value, bool useBoolStrs)
{
  if (useBoolStrs)
    return value ? QStringLiteral("True") : QStringLiteral("False");
  return value ? QStringLiteral("-1") : QStringLiteral("0");
}

bool TryStrToBool(const QString &text, bool &value)
{
  if (SameText(text, QStringLiteral("True"))) {
    value = true;
    return true;
  }
  if (SameText(text, QStringLiteral("False"))) {
    value = false;
    return true;
  }
  double number;
  // Any number other than zero counts as true, so both forms written by BoolToStr are understood:
  // "-1" as well as "True". Blanks around a number are accepted, but around the words they are
  // not.
  if (TryStrToFloat(text, number)) {
    value = number != 0;
    return true;
  }
  return false;
}

bool StrToBool(const QString &text)
{
  bool value;
  if (!TryStrToBool(text, value))
    throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
  return value;
}
