/*
 * Converts one field value at a time between a Variant and the fixed-width bytes it takes in a
 * table record. When writing, a positive Binary in the field format selects the binary forms, and
 * otherwise the field type selects a text form cut or padded to the width. Reading follows the
 * same format back, so each reader has to agree with the markers its writer leaves: blanks,
 * asterisks or a zero date word for no value. Finite numbers too large for a text field throw and
 * stop the save, while unreadable text found in a number, float or date field becomes null. No
 * state is kept between calls.
 */
#include "gis/storage/GisDbfValues.h"

#include "gis/core/GisCodePages.h"
#include "gis/core/GisLogging.h"
#include "gis/core/GisUtilsNumbers.h"
#include "gis/core/GisVariant.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Variant.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// A TDateTime counts days, so milliseconds divided by this give its fraction: 43200000 / 86400000
// = 0.5, which is noon. It is a double so that the division keeps that fraction.
constexpr double MillisecondsPerDay = 86400000.0;

// --- writing ------------------------------------------------------------------------------

bool isIntegerTyped(const Variant &value)
{
  // Integer values are told apart so that they can be written from 64-bit integers: a double holds
  // whole numbers exactly only up to 2^53.
  switch (value.VarType()) {
  case varShortInt:
  case varSmallint:
  case varInteger:
  case varInt64:
  case varByte:
  case varWord:
  case varLongWord: return true;
  default: return false;
  }
}

const TEncoding &encodingOf(std::int32_t codePage)
{
  // A code page without an encoding falls back to code page 0, and only when that is missing too
  // does the call throw, naming the code page asked for. The reference returned is therefore never
  // taken from a null pointer.
  const TEncoding *encoding = TEncoding::GetEncoding(codePage);
  if (!encoding)
    encoding = TEncoding::GetEncoding(0);
  if (!encoding)
    throw EEncodingError::InvalidCodePage(codePage);
  return *encoding;
}

// The text left-aligned in the width: cut, or padded with spaces.
QByteArray leftAligned(QByteArray text, std::int32_t width)
{
  // Cutting first keeps the padding count at zero or more. The cut counts bytes, not characters,
  // so multi-byte text has to be shortened at a character boundary before it gets here.
  text.truncate(width);
  text.append(width - text.size(), ' ');
  return text;
}

QByteArray rightAligned(const QByteArray &text, std::int32_t width)
{
  // "12" in a width of 5 becomes three spaces and "12". The minimum keeps the padding from going
  // negative for a longer text, which then loses its right end.
  return QByteArray(width - std::min<qsizetype>(text.size(), width), ' ') + text.left(width);
}

// A number that is no number (NaN, infinity) is written as no value.
QByteArray notANumber(const Variant &value, std::int32_t width, const QString &fieldName)
{
  qCWarning(GisLog).noquote() << QStringLiteral("Field \"%1\": the value %2 is not a number; written as empty "
                                                "(asterisks)")
                                     .arg(fieldName, GisVarToString(value));
  // isNullText takes a leading asterisk for no value, so the field reads back as null.
  return QByteArray(width, '*');
}

QByteArray stringBytes(const Variant &value, std::int32_t width, std::int32_t codePage)
{
  // The reader drops trailing spaces and returns a string in any case, so a null text comes back
  // as an empty string, not as null.
  if (value.IsNull() || value.IsEmpty())
    return QByteArray(width, ' ');
  QByteArray bytes = encodingOf(codePage).GetBytes(GisVarToString(value));
  if (bytes.size() > width) {
    bytes.truncate(width);
    // A UTF-8 character cut in two would be no character: its lead bytes go too.
    if (codePage == 65001) {
      // Steps back over continuation bytes to the last lead byte. With "a€" in a width of 3, the
      // bytes left are 61 E2 82: start goes from 3 to 2, the lead E2 needs 3 bytes but only 2 are
      // there, and the text is cut to "a".
      qsizetype start = bytes.size();
      while (start > 0 && (std::uint8_t(bytes[start - 1]) & 0xC0) == 0x80)
        --start;
      if (start > 0) {
        const auto lead = std::uint8_t(bytes[start - 1]);
        const qsizetype need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // A last character that has all its bytes is kept, so text that happens to end on a
        // boundary loses nothing more.
        if (bytes.size() - (start - 1) < need)
          bytes.truncate(start - 1);
      }
    }
  }
  // One byte replaces one byte, so the length already fitted to the width does not change.
  bytes.replace('\0', ' ');
  return leftAligned(bytes, width);
}

// The save stops rather than write a value that would read back as another, or as none.
[[noreturn]] void raiseNotFitting(const Variant &value, std::int32_t width, const QString &fieldName)
{
  throw Exception(QStringLiteral("Field \"%1\": the value %2 does not fit in %3 characters")
                      .arg(fieldName, GisVarToString(value))
                      .arg(width));
}

QByteArray numberBytes(const Variant &value, std::int32_t width, std::int32_t decimal, const QString &fieldName)
{
  // Null is left blank and reads back as null, while an empty Variant is written further down as
  // 0.
  if (value.IsNull())
    return QByteArray(width, ' ');
  // Wide enough for any double in fixed form with the most decimals asked for.
  char text[512];
  // Integers skip the decimals loop: 5 in a field with two decimals is written as "5", not "5.00".
  if (isIntegerTyped(value)) {
    const auto written = std::to_chars(text, text + sizeof text, value.AsInt64());
    if (written.ptr - text > width)
      raiseNotFitting(value, width, fieldName);
    return rightAligned(QByteArray(text, written.ptr - text), width);
  }
  double number = 0;
  try {
    number = value.IsEmpty() ? 0.0 : value.AsDouble();
  } catch (const Exception &) {
    // A value that cannot be converted to a number is written as 0 and does not stop the save.
    return rightAligned("0", width);
  }
  if (!std::isfinite(number))
    return notANumber(value, width, fieldName);
  // The declared decimals where they fit, else as many as fit: a peer may have written more
  // integer digits than the declaration leaves room for (GDAL's N(24,15) holds nine of them).
  for (int places = std::clamp(decimal, 0, 100); places >= 0; --places) {
    // Each pass formats the original number again, so it is rounded only once. 1234.567 in a width
    // of 6 with 3 decimals is tried as "1234.567", then "1234.57", then "1234.6", which fits. With
    // at most 100 places the longest text is a sign, 309 digits, a point and 100 decimals, 411
    // characters, within the buffer.
    const auto written = std::to_chars(text, text + sizeof text, number, std::chars_format::fixed, places);
    if (written.ec == std::errc() && written.ptr - text <= width)
      return rightAligned(QByteArray(text, written.ptr - text), width);
  }
  // Reached only when the number is too wide even without decimals, such as 1234567 in a width of
  // 6.
  raiseNotFitting(value, width, fieldName);
}

// The mantissa and exponent of a value in exponent form with the given decimals, "." always.
void scientific(double value, int decimals, QByteArray &mantissa, int &exponent)
{
  // The callers ask for at most 15 decimals, so 64 characters are ample.
  char text[64];
  const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, decimals);
  const QByteArray all(text, written.ptr - text);
  const qsizetype e = all.indexOf('e');
  mantissa = all.left(e);
  // to_chars writes no terminating zero, but the QByteArray copy has one, which atoi needs. atoi
  // also takes the sign: "1.5e-07" gives -7.
  exponent = std::atoi(all.constData() + e + 1);
}

QByteArray exponentText(int exponent)
{
  const int magnitude = std::abs(exponent);
  // The sign is always written and the exponent has at least two digits: 5 gives "E+05" and -120
  // gives "E-120". GisDbfFloatText relies on this tail being 4 or 5 characters long.
  QByteArray digits = QByteArray::number(magnitude);
  if (digits.size() < 2)
    digits.prepend('0');
  return QByteArray("E") + (exponent < 0 ? '-' : '+') + digits;
}

QByteArray floatBytes(const Variant &value, std::int32_t width, const QString &fieldName)
{
  if (value.IsNull())
    return QByteArray(width, ' ');
  double number = 0;
  try {
    number = value.IsEmpty() ? 0.0 : value.AsDouble();
  } catch (const Exception &) {
    number = 0;
  }
  // This must come before GisDbfFloatText, which looks for an exponent that the text of NaN or
  // infinity does not have.
  if (!std::isfinite(number))
    return notANumber(value, width, fieldName);
  const QByteArray text = GisDbfFloatText(number, width);
  if (text.isEmpty())
    raiseNotFitting(value, width, fieldName);
  return leftAligned(text, width);
}

QByteArray booleanBytes(const Variant &value, std::int32_t width)
{
  if (value.IsNull())
    return QByteArray(width, ' ');
  QByteArray text;
  try {
    text = GisVarToBoolean(value) ? "Y" : "N";
  } catch (const Exception &) {
    // A value with no Boolean meaning is left blank, which booleanFromByte reads as null.
    text = " ";
  }
  return leftAligned(text, width);
}

QByteArray dateBytes(const Variant &value, std::int32_t width)
{
  if (value.IsNull())
    return QByteArray(width, ' ');
  // This date stays in place when the value cannot be converted or its year needs more than four
  // digits. Only null leaves the field blank.
  QByteArray text = "19000101";
  try {
    int year = 0, month = 0, day = 0;
    DecodeDate(GisVarToDateTime(value), year, month, day);
    // Zero padding and the year limit keep the text at exactly 8 characters, since dateFromText
    // reads by position: 5 March 2024 is "20240305".
    if (year >= 0 && year <= 9999)
      text = QByteArray::number(year).rightJustified(4, '0') + QByteArray::number(month).rightJustified(2, '0') +
             QByteArray::number(day).rightJustified(2, '0');
  } catch (const Exception &) {
  }
  return leftAligned(text, width);
}

// Little-endian bytes cut (or zero-padded) to the binary width.
QByteArray littleEndian(const void *data, std::size_t size, std::int32_t binary)
{
  QByteArray bytes(binary, '\0');
  // The bytes are copied as they lie in memory, so their order is the processor's own. The number
  // 300 in a binary width of 2 gives 2C 01.
  std::memcpy(bytes.data(), data, std::min<std::size_t>(size, std::size_t(binary)));
  return bytes;
}

// The packed date: year (16 bits), month, day.
std::int32_t packedDate(TDateTime value)
{
  int year = 0, month = 0, day = 0;
  DecodeDate(value, year, month, day);
  // 5 March 2024 is 0x050307E8: day 05, month 03, year 07E8. The day takes the top byte and is at
  // most 31, so the result is never negative.
  return std::int32_t(std::uint32_t(year & 0xFFFF) | std::uint32_t(month) << 16 | std::uint32_t(day) << 24);
}

std::int32_t millisecondsOfDay(TDateTime value)
{
  // A TDateTime before day zero is negative while its fraction still counts forward from midnight,
  // hence the absolute value. A fraction of 0.75 gives 64800000, which is 18:00.
  const double fraction = std::abs(value - std::trunc(value));
  return std::int32_t(std::llround(fraction * MillisecondsPerDay));
}

QByteArray binaryBytes(const Variant &value, const TGIS_DbfFieldFormat &format)
{
  const std::int32_t binary = format.Binary;
  switch (format.Type) {
  case gisFieldTypeNumber: {
    std::int64_t number = 0;
    if (isIntegerTyped(value))
      number = value.AsInt64();
    return littleEndian(&number, sizeof number, binary);
  }
  case gisFieldTypeFloat: {
    // The binary form has no mark for a missing value: null, empty and unconvertible values are
    // all stored as 0.0.
    double number = 0;
    try {
      number = value.IsNull() || value.IsEmpty() ? 0.0 : value.AsDouble();
    } catch (const Exception &) {
      number = 0;
    }
    return littleEndian(&number, sizeof number, binary);
  }
  case gisFieldTypeDate: {
    // dateFromBinary reads a zero date word as null.
    if (value.IsNull())
      return QByteArray(binary, '\0');
    TDateTime date = 0;
    try {
      date = GisVarToDateTime(value);
    } catch (const Exception &) {
      return QByteArray(binary, '\0');
    }
    // The date word comes first, so an 8-byte field holds both words and a 4-byte field of width
    // 10 or 0 keeps the date alone. A 4-byte field of another width stores the time of day
    // instead.
    const std::int32_t words[2] = {packedDate(date), millisecondsOfDay(date)};
    if (binary == 4 && format.Width != 10 && format.Width != 0)
      return littleEndian(&words[1], 4, binary);
    return littleEndian(words, sizeof words, binary);
  }
  case gisFieldTypeString: return QByteArray(binary, ' ');
  case gisFieldTypeBoolean: return booleanBytes(value, binary);
  }
  return QByteArray(binary, ' ');
}

// --- reading ------------------------------------------------------------------------------

// The bytes as Latin-1 text without the blanks around it (number and date texts are ASCII).
QString trimmedText(const char *bytes, std::int32_t count)
{
  return QString::fromLatin1(bytes, count).trimmed();
}

bool isNullText(const QString &text)
{
  // Only the first character is tested, so a field filled with asterisks counts as having no value
  // whatever its width.
  return text.isEmpty() || text.startsWith(QLatin1Char('*'));
}

template <typename T>
T fromLittleEndian(const char *bytes, std::int32_t count)
{
  // Starts from zero, so bytes the field does not have stay zero, and a negative count copies
  // nothing.
  T value{};
  std::memcpy(&value, bytes, std::min<std::size_t>(sizeof value, std::size_t(std::max(count, 0))));
  return value;
}

// A real number of a text; none for a text that is no finite number ("nan", "inf", "abc").
Variant realFromText(const QString &text)
{
  // A text that does not parse gives null, so one bad field does not stop the reading of a record.
  try {
    const double value = GisStrToFloatAnySep(text);
    return std::isfinite(value) ? Variant(value) : Variant::Null();
  } catch (const Exception &) {
    return Variant::Null();
  }
}

// An integer field's value is read as far as it has digits, as the format's other readers do
// ("12.5" gives 12); a text without any ("nan", "abc") has no value.
Variant integerFromText(const QString &text, const TGIS_DbfFieldFormat &format)
{
  // The sign is stepped over but not counted as a digit, so a lone "-" ends where its digits would
  // begin and gives null.
  qsizetype end = text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')) ? 1 : 0;
  const qsizetype digitsFrom = end;
  // isDigit is also true for digits of other scripts, hence the ASCII limit.
  while (end < text.size() && text[end].isDigit() && text[end].unicode() < 128)
    ++end;
  if (end == digitsFrom)
    return Variant::Null();
  const QString digits = text.left(end);
  bool ok = false;
  // Up to nine characters always fit in 32 bits. From a width of 10 on, even small values come
  // back as 64-bit, so the type follows the field and not the value.
  if (format.Width < 10) {
    const int value = digits.toInt(&ok);
    if (ok)
      return Variant(std::int32_t(value));
  }
  const qlonglong value = digits.toLongLong(&ok);
  if (ok)
    return Variant(std::int64_t(value));
  // More digits than 64 bits hold: the number as a real.
  return realFromText(digits);
}

Variant numberFromText(const QString &text, const TGIS_DbfFieldFormat &format)
{
  // The declared decimals decide the type, not the text: "7" in a field with decimals is read as a
  // real.
  return format.Decimal > 0 ? realFromText(text) : integerFromText(text, format);
}

Variant dateFromPacked(std::int32_t packed)
{
  // Takes packedDate's layout apart. The unsigned type keeps a high day byte from being shifted
  // down with a sign, and an impossible date such as month 13 gives null.
  const auto bits = std::uint32_t(packed);
  TDateTime date = 0;
  if (!TryEncodeDate(int(bits & 0xFFFF), int(bits >> 16 & 0xFF), int(bits >> 24), date))
    return Variant::Null();
  return Variant::FromDate(date);
}

Variant dateFromBinary(const char *bytes, const TGIS_DbfFieldFormat &format)
{
  if (format.Binary >= 8) {
    const auto packed = fromLittleEndian<std::int32_t>(bytes, 4);
    if (packed == 0)
      return Variant::Null();
    const Variant date = dateFromPacked(packed);
    if (date.IsNull())
      return date;
    // Read only once the date is known to be valid. 64800000 adds 0.75 of a day, so the result is
    // that date at 18:00.
    const auto milliseconds = fromLittleEndian<std::int32_t>(bytes + 4, 4);
    return Variant(date.AsDateTime() + milliseconds / MillisecondsPerDay);
  }
  const auto packed = fromLittleEndian<std::int32_t>(bytes, format.Binary);
  if (packed == 0)
    return Variant::Null();
  if (format.Width == 8 && packed <= 86400000)
    return Variant::FromDate(packed / MillisecondsPerDay);
  return dateFromPacked(packed);
}

Variant dateOf(int year, int month, int day)
{
  TDateTime date = 0;
  if (!TryEncodeDate(year, month, day, date))
    return Variant::Null();
  return Variant::FromDate(date);
}

// yyyymmdd, or mm/dd/yyyy as some programs write it into a field 10 wide.
Variant dateFromText(const QString &text)
{
  // The fixed positions below need at least 8 characters.
  if (isNullText(text) || text.size() < 8)
    return Variant::Null();
  bool okYear = false, okMonth = false, okDay = false;
  // "03/05/2024" is 5 March 2024. Read as yyyymmdd it would fail, as "03/0" is no year.
  if (text.size() >= 10 && text[2] == QLatin1Char('/') && text[5] == QLatin1Char('/')) {
    const int month = text.mid(0, 2).toInt(&okMonth);
    const int day = text.mid(3, 2).toInt(&okDay);
    const int year = text.mid(6, 4).toInt(&okYear);
    return okYear && okMonth && okDay ? dateOf(year, month, day) : Variant::Null();
  }
  // Anything after the eighth character is ignored.
  const int year = text.mid(0, 4).toInt(&okYear);
  const int month = text.mid(4, 2).toInt(&okMonth);
  const int day = text.mid(6, 2).toInt(&okDay);
  return okYear && okMonth && okDay ? dateOf(year, month, day) : Variant::Null();
}

Variant booleanFromByte(char byte)
{
  // Takes the letters, the digits and the raw bytes 0 and 1, so text and binary fields share it.
  // Any other byte, such as a blank or "?", means no value.
  switch (byte) {
  case '\0':
  case '0':
  case 'F':
  case 'N':
  case 'f':
  case 'n': return Variant(false);
  case '\1':
  case '1':
  case 'T':
  case 'Y':
  case 't':
  case 'y': return Variant(true);
  default: return Variant::Null();
  }
}

} // namespace

QByteArray GisDbfFloatText(double value, std::int32_t width)
{
  QByteArray mantissa;
  int exponent = 0;
  // The value must be finite. This first pass gives the exponent, whose length decides which form
  // fits.
  scientific(value, 15, mantissa, exponent);
  QByteArray tail = exponentText(exponent);
  // The full form: the mantissa cut to 16 characters (15 beside a three-digit exponent).
  const qsizetype full = tail.size() > 4 ? 15 : 16;
  // One third has the mantissa 3.333333333333333, 17 characters, which is cut to 16 without
  // rounding. With "E-01" it fills exactly 20 characters.
  if (full + tail.size() <= width)
    return mantissa.left(full) + tail;
  // A narrower field keeps as many decimals as fit, rounded (the point only with decimals after it).
  const qsizetype room = width - (value < 0 ? 1 : 0) - 1 - tail.size();
  if (room < 0)
    return {};
  // The room is what remains after the sign, the first digit and the exponent, and one character
  // of it goes to the point. For -1234.56 in a width of 10 it is 10 - 1 - 1 - 4 = 4, so 3
  // decimals: "-1.235E+03".
  const qsizetype decimals = room >= 2 ? room - 1 : 0;
  scientific(value, int(decimals), mantissa, exponent);
  // Rounding can raise the exponent, so its text is made again and the length checked again.
  // 9.99e99 without decimals becomes "1E+100", one character longer than the room was worked out
  // for, and no longer fits a width of 5.
  tail = exponentText(exponent);
  QByteArray text = mantissa + tail;
  if (text.size() > width)
    return {};
  return text;
}

QByteArray GisDbfValueBytes(const Variant &value, const TGIS_DbfFieldFormat &format, std::int32_t codePage,
                            const QString &fieldName)
{
  // Tested before the type, because a binary field of any type ignores the text rules. The code
  // page matters only for text strings, and the field name only for messages.
  if (format.Binary > 0)
    return binaryBytes(value, format);
  // A negative width counts as zero, since the writers use it as a byte count.
  const std::int32_t width = std::max(format.Width, 0);
  switch (format.Type) {
  case gisFieldTypeString: return stringBytes(value, width, codePage);
  case gisFieldTypeNumber: return numberBytes(value, width, format.Decimal, fieldName);
  case gisFieldTypeFloat: return floatBytes(value, width, fieldName);
  case gisFieldTypeBoolean: return booleanBytes(value, width);
  case gisFieldTypeDate: return dateBytes(value, width);
  }
  return QByteArray(width, ' ');
}

Variant GisDbfValueFromBytes(const char *bytes, const TGIS_DbfFieldFormat &format, std::int32_t codePage)
{
  // The caller must supply at least this many bytes, as nothing here checks the buffer's length.
  const std::int32_t count = format.RecordWidth();
  switch (format.Type) {
  case gisFieldTypeString: {
    QString text = encodingOf(codePage).GetString(bytes, count);
    // Only spaces at the end are padding. Leading spaces and other blanks belong to the text, so
    // trimmed() would lose content.
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == QLatin1Char(' '))
      --end;
    text.truncate(end);
    return Variant(text);
  }
  case gisFieldTypeNumber: {
    if (format.Binary > 0) {
      if (format.Decimal > 0)
        return Variant(fromLittleEndian<double>(bytes, count));
      return Variant(fromLittleEndian<std::int32_t>(bytes, count));
    }
    const QString text = trimmedText(bytes, count);
    if (isNullText(text))
      return Variant::Null();
    return numberFromText(text, format);
  }
  case gisFieldTypeFloat: {
    if (format.Binary > 0)
      return Variant(fromLittleEndian<double>(bytes, count));
    const QString text = trimmedText(bytes, count);
    if (isNullText(text))
      return Variant::Null();
    return realFromText(text);
  }
  case gisFieldTypeBoolean: return count > 0 ? booleanFromByte(bytes[0]) : Variant::Null();
  case gisFieldTypeDate:
    if (format.Binary > 0)
      return dateFromBinary(bytes, format);
    return dateFromText(trimmedText(bytes, count));
  }
  // Reached only for a type outside the cases above. The writer returns blanks for such a type
  // instead of throwing.
  throw EConvertError(QStringLiteral("field type"));
}
