/*
 * Checks how single attribute values turn into the fixed-width bytes of a DBF table and back,
 * first as text and then in binary, and the smaller codecs a table needs: code page byte, file
 * header and field descriptors. Two helpers build a field format without a binary width for the
 * text tests, while the binary test has its own pair of lambdas. The tests share no state, so they
 * can run in any order. Captured log messages and caught exceptions tell a value written with a
 * warning from one that is refused.
 */
#include "gis/storage/GisDbfLanguageDriver.h"
#include "gis/storage/GisDbfStructure.h"
#include "gis/storage/GisDbfValues.h"
#include "gis/core/GisVariant.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"
#include "tests/support/CapturedMessages.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

QByteArray textOfValueForDbfTest(const Variant &value, TGIS_FieldType type, std::int32_t width,
                                 std::int32_t decimal = 0, std::int32_t codePage = 1252)
{
  // The last member of the format is the binary width; 0 selects the text form. The name F is what
  // the tests below look for, in quotes, in warnings and exceptions.
  return GisDbfValueBytes(value, TGIS_DbfFieldFormat{type, width, decimal, 0}, codePage, QStringLiteral("F"));
}

Variant valueOfTextForDbfTest(const QByteArray &text, TGIS_FieldType type, std::int32_t decimal = 0,
                              std::int32_t codePage = 1252)
{
  // The field width is the length of the text, so a case sets the width by the blanks it carries.
  return GisDbfValueFromBytes(text.constData(), TGIS_DbfFieldFormat{type, std::int32_t(text.size()), decimal, 0},
                              codePage);
}

} // namespace

TEST(DbfValueTexts, NumbersAreRightAlignedWithTheirDecimals)
{
  struct Case
  {
    Variant value;
    std::int32_t width;
    std::int32_t decimal;
    const char *text;
  };
  // Integers are written without decimals even when the field has some: 7 in a (5,2) field gives
  // four blanks and a 7, while 3.14159 is rounded to 3.14. Null leaves blanks, but an unassigned
  // value counts as zero and gets its decimals. The tie -0.125 goes to the even digit, -0.12.
  const Case cases[] = {
      {Variant(3.14159), 5, 2, " 3.14"},
      {Variant(std::int32_t(7)), 5, 2, "    7"},
      {Variant(std::int64_t(-1234567890123LL)), 14, 0, "-1234567890123"},
      {Variant(std::uint8_t(200)), 4, 0, " 200"},
      {Variant::Null(), 5, 2, "     "},
      {Variant(), 5, 2, " 0.00"},
      {Variant(2.5), 3, 0, "  2"},  // "%.0f" rounds half to even
      {Variant(-0.125), 6, 2, " -0.12"},
      {Variant(QStringLiteral("12.5")), 6, 1, "  12.5"},
      {Variant(QStringLiteral("not a number")), 4, 1, "   0"},
      {Variant(true), 3, 0, " -1"},
      {Variant(99.994), 5, 2, "99.99"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(textOfValueForDbfTest(c.value, gisFieldTypeNumber, c.width, c.decimal), QByteArray(c.text))
        << c.text;
}

// A value with more integer digits than the declaration leaves room for (GDAL writes nine into an
// N(24,15) field) keeps as many decimals as fit; one whose integer part does not fit stops the
// write, naming field and value; one that is no number is written as no value (asterisks).
TEST(DbfValueTexts, NumbersGiveUpDecimalsToFitAndNeverLoseTheirIntegerPart)
{
  struct Fits
  {
    Variant value;
    std::int32_t width;
    std::int32_t decimal;
    const char *text;
  };
  // The integer part decides how many decimals remain. 123456789 and the point take 10 of 24
  // places, which leaves 14 decimals of the 15 declared. 99.996 shows that rounding comes into it:
  // with two decimals it becomes 100.00, six characters for a width of 5, so one decimal is
  // dropped and 100.0 is written.
  const Fits fitting[] = {
      {Variant(123456789.12345679104328), 24, 15, "123456789.12345679104328"},
      {Variant(1234.5), 5, 2, " 1234"},  // "%.0f" rounds half to even
      {Variant(-1234.5), 5, 2, "-1234"},
      {Variant(99.996), 5, 2, "100.0"},
      {Variant(12345.0), 5, 3, "12345"},
  };
  for (const Fits &c : fitting) {
    // A new capture for each case means that a message is charged to the value that caused it.
    // Dropping decimals to fit must stay silent.
    CapturedMessages log("carteva.gis");
    EXPECT_EQ(textOfValueForDbfTest(c.value, gisFieldTypeNumber, c.width, c.decimal), QByteArray(c.text)) << c.text;
    EXPECT_TRUE(log.Messages().empty()) << c.text;
  }

  struct Refused
  {
    Variant value;
    std::int32_t width;
    std::int32_t decimal;
    TGIS_FieldType type;
  };
  // Each value needs more places than it gets even without decimals: 123456 takes six of 5, -12345
  // takes six with its sign, and 1e150 has 151 integer digits. As a float, 1e150 still needs the
  // six characters of 1E+150, so a width of 4 refuses it too.
  const Refused refused[] = {
      {Variant(std::int32_t(123456)), 5, 0, gisFieldTypeNumber},
      {Variant(-12345.0), 5, 2, gisFieldTypeNumber},
      {Variant(1e150), 20, 5, gisFieldTypeNumber},
      {Variant(1e150), 4, 0, gisFieldTypeFloat},
  };
  for (const Refused &c : refused) {
    SCOPED_TRACE(GisVarToString(c.value).toStdString());
    // The exception is caught by hand, not with EXPECT_THROW, because its message has to be
    // examined for both the field name and the value.
    try {
      textOfValueForDbfTest(c.value, c.type, c.width, c.decimal);
      ADD_FAILURE() << "written";
    } catch (const Exception &e) {
      EXPECT_TRUE(e.Message().contains(QLatin1String("\"F\""))) << e.Message().toStdString();
      EXPECT_TRUE(e.Message().contains(GisVarToString(c.value))) << e.Message().toStdString();
    }
  }

  // Infinity and NaN do not stop the write as an oversized number does: the whole width is filled
  // with asterisks and one message names the field.
  for (const double notANumber : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    CapturedMessages log("carteva.gis");
    EXPECT_EQ(textOfValueForDbfTest(Variant(notANumber), gisFieldTypeNumber, 8, 0), QByteArray(8, '*'));
    // This has to be an ASSERT, since front() on an empty list is undefined.
    ASSERT_EQ(log.Messages().size(), 1);
    EXPECT_TRUE(log.Messages().front().contains(QLatin1String("\"F\""))) << log.Messages().front().toStdString();
  }
  // Read back, asterisks are empty, as other programs read them.
  EXPECT_TRUE(valueOfTextForDbfTest("*****", gisFieldTypeNumber, 2).IsNull());
  EXPECT_TRUE(valueOfTextForDbfTest("*****", gisFieldTypeFloat).IsNull());
}

TEST(DbfValueTexts, FloatsKeepAMantissaOfFifteenDecimalsCutToTheField)
{
  struct Case
  {
    double value;
    const char *text;
  };
  // Each text is exactly 20 characters, and the mantissa pays for what the rest needs. 1234.5
  // keeps 14 decimals; a minus sign or a three-digit exponent costs one of them, and -1e150 has
  // both, so it keeps 12.
  const Case cases[] = {
      {0, "0.00000000000000E+00"},
      {1234.5, "1.23450000000000E+03"},
      {-1234.5, "-1.2345000000000E+03"},
      {1e150, "1.0000000000000E+150"},
      {-1e150, "-1.000000000000E+150"},
      {2.5e-300, "2.5000000000000E-300"},
      {1.0 / 3.0, "3.33333333333333E-01"},
      {-0.0001220703125, "-1.2207031250000E-04"},
      {6.02214076e23, "6.02214076000000E+23"},
  };
  for (const Case &c : cases) {
    // The formatter and the complete value path must agree; at width 20 the text fills the field,
    // so no padding comes between them.
    EXPECT_EQ(GisDbfFloatText(c.value, 20), QByteArray(c.text)) << c.text;
    EXPECT_EQ(textOfValueForDbfTest(Variant(c.value), gisFieldTypeFloat, 20), QByteArray(c.text)) << c.text;
    // What is written reads back as the value, to the digits kept.
    const Variant back = valueOfTextForDbfTest(c.text, gisFieldTypeFloat);
    // The tolerance is relative to the value, as the cases run from 2.5e-300 to 1e150; for 0 it is
    // 0, so zero must come back exactly. The helper passes 0 decimals here, which does not turn a
    // float into an integer as it does for a number field.
    EXPECT_NEAR(back.AsDouble(), c.value, std::abs(c.value) * 1e-13) << c.text;
  }
  // Only Null gives blanks. An unassigned value and a text that is no number are both written as
  // zero.
  EXPECT_EQ(textOfValueForDbfTest(Variant::Null(), gisFieldTypeFloat, 20), QByteArray(20, ' '));
  EXPECT_EQ(textOfValueForDbfTest(Variant(), gisFieldTypeFloat, 20), QByteArray("0.00000000000000E+00"));
  EXPECT_EQ(textOfValueForDbfTest(Variant(QStringLiteral("x")), gisFieldTypeFloat, 20),
            QByteArray("0.00000000000000E+00"));
  // Wider fields pad, narrower ones keep fewer rounded decimals or refuse.
  EXPECT_EQ(textOfValueForDbfTest(Variant(1234.5), gisFieldTypeFloat, 24), QByteArray("1.23450000000000E+03    "));
  // Ten places less the four of E+03 leave six for the mantissa, hence 1.2346. In six places
  // -1234.56 keeps a sign and one digit and drops the point. In five not even that fits, and the
  // empty result reports it.
  EXPECT_EQ(GisDbfFloatText(1234.56, 10), QByteArray("1.2346E+03"));
  EXPECT_EQ(GisDbfFloatText(-1234.56, 6), QByteArray("-1E+03"));
  EXPECT_TRUE(GisDbfFloatText(-1234.56, 5).isEmpty());
}

TEST(DbfValueTexts, BooleansDatesAndTexts)
{
  struct Case
  {
    Variant value;
    TGIS_FieldType type;
    std::int32_t width;
    QByteArray text;
  };
  // Null is blank for each type, but an unassigned value is not: it becomes N for a boolean and
  // 18991231 for a date, and blanks only for a string. A text that is no boolean gives a blank,
  // whereas one that is no date gives 19000101. The time of day is dropped from a date, years are
  // padded to four digits, long strings are cut on the right, and a zero character inside a string
  // becomes a blank.
  const Case cases[] = {
      {Variant(true), gisFieldTypeBoolean, 1, "Y"},
      {Variant(false), gisFieldTypeBoolean, 1, "N"},
      {Variant(QStringLiteral("yes")), gisFieldTypeBoolean, 1, "Y"},
      {Variant(QStringLiteral("maybe")), gisFieldTypeBoolean, 1, " "},
      {Variant::Null(), gisFieldTypeBoolean, 1, " "},
      {Variant(), gisFieldTypeBoolean, 1, "N"},
      {Variant::FromDate(EncodeDate(2024, 2, 29) + 0.75), gisFieldTypeDate, 8, "20240229"},
      {Variant::FromDate(EncodeDate(7, 1, 2)), gisFieldTypeDate, 8, "00070102"},
      {Variant(), gisFieldTypeDate, 8, "18991231"},
      {Variant::Null(), gisFieldTypeDate, 8, "        "},
      {Variant(QStringLiteral("no date")), gisFieldTypeDate, 8, "19000101"},
      {Variant(QStringLiteral("abc")), gisFieldTypeString, 5, "abc  "},
      {Variant(QStringLiteral("abcdefgh")), gisFieldTypeString, 5, "abcde"},
      {Variant(QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b")), gisFieldTypeString, 4, "a b "},
      {Variant(std::int32_t(42)), gisFieldTypeString, 4, "42  "},
      {Variant::Null(), gisFieldTypeString, 3, "   "},
      {Variant(), gisFieldTypeString, 3, "   "},
  };
  for (const Case &c : cases)
    EXPECT_EQ(textOfValueForDbfTest(c.value, c.type, c.width), c.text) << c.text.toStdString();
}

TEST(DbfValueTexts, TextsAreEncodedInTheTablesCodePage)
{
  const Variant polish(QStringLiteral("Łódź"));
  // Four letters take four bytes in code page 1250 but seven in UTF-8, where three of them need
  // two bytes each. The literal is split before the d because that letter would otherwise be read
  // as part of the hex escape.
  EXPECT_EQ(textOfValueForDbfTest(polish, gisFieldTypeString, 6, 0, 1250), QByteArray("\xa3\xf3" "d\x9f  "));
  EXPECT_EQ(textOfValueForDbfTest(polish, gisFieldTypeString, 8, 0, 65001), QByteArray("\xc5\x81\xc3\xb3" "d\xc5\xba "));
  // A UTF-8 character that would be cut in two is left out whole.
  EXPECT_EQ(textOfValueForDbfTest(polish, gisFieldTypeString, 6, 0, 65001), QByteArray("\xc5\x81\xc3\xb3" "d "));
  // Trailing blanks are padding and are removed on reading; the next check shows that leading ones
  // belong to the value.
  EXPECT_EQ(valueOfTextForDbfTest("\xa3\xf3" "d\x9f  ", gisFieldTypeString, 0, 1250).AsString(), QStringLiteral("Łódź"));
  EXPECT_EQ(valueOfTextForDbfTest("  x  ", gisFieldTypeString).AsString(), QStringLiteral("  x"));
}

TEST(DbfValueReading, TextsReadByFieldType)
{
  struct Case
  {
    QByteArray text;
    TGIS_FieldType type;
    std::int32_t decimal;
    Variant value;
  };
  // With 0 decimals a number becomes the smallest type used here that holds it: 32 bits, then 64
  // bits, then a double for the 24-digit case; a fraction is cut, so 12.5 gives 12. With decimals
  // it is a double, and a comma is accepted as the point. Texts such as nan and inf are Null, not
  // special doubles. A date is read as eight digits or as month/day/year, and must exist: 2023 has
  // no 29 February.
  const Case cases[] = {
      {"    7", gisFieldTypeNumber, 0, Variant(std::int32_t(7))},
      {" -42 ", gisFieldTypeNumber, 0, Variant(std::int32_t(-42))},
      {"      1234567890123", gisFieldTypeNumber, 0, Variant(std::int64_t(1234567890123LL))},
      {"  3.14", gisFieldTypeNumber, 2, Variant(3.14)},
      {"  3,14", gisFieldTypeNumber, 2, Variant(3.14)},
      {" 12.5", gisFieldTypeNumber, 0, Variant(std::int32_t(12))},
      {"  abc", gisFieldTypeNumber, 2, Variant::Null()},
      {"  abc", gisFieldTypeNumber, 0, Variant::Null()},
      {"  nan", gisFieldTypeNumber, 2, Variant::Null()},
      {"  nan", gisFieldTypeNumber, 0, Variant::Null()},
      {" -inf", gisFieldTypeNumber, 3, Variant::Null()},
      {"inf                 ", gisFieldTypeFloat, 5, Variant::Null()},
      {"NaN                 ", gisFieldTypeFloat, 5, Variant::Null()},
      {"123456789012345678901234", gisFieldTypeNumber, 0, Variant(1.2345678901234568e23)},
      {"     ", gisFieldTypeNumber, 2, Variant::Null()},
      {"*****", gisFieldTypeNumber, 0, Variant::Null()},
      {"1.23450000000000E+03", gisFieldTypeFloat, 5, Variant(1234.5)},
      {"          ", gisFieldTypeFloat, 5, Variant::Null()},
      {"20240229", gisFieldTypeDate, 0, Variant::FromDate(EncodeDate(2024, 2, 29))},
      {"00000000", gisFieldTypeDate, 0, Variant::Null()},
      {"20230229", gisFieldTypeDate, 0, Variant::Null()},
      {"        ", gisFieldTypeDate, 0, Variant::Null()},
      {"2024",     gisFieldTypeDate, 0, Variant::Null()},
      {"04/25/1989", gisFieldTypeDate, 0, Variant::FromDate(EncodeDate(1989, 4, 25))},
      {"13/25/1989", gisFieldTypeDate, 0, Variant::Null()},
  };
  for (const Case &c : cases) {
    const Variant value = valueOfTextForDbfTest(c.text, c.type, c.decimal);
    // The variant type is compared as well as the value, so a 7 that came back as a double would
    // fail.
    EXPECT_EQ(value.VarType(), c.value.VarType()) << c.text.toStdString();
    // A pair of Nulls is accepted explicitly, so the result does not hang on how the comparison
    // operator treats them.
    EXPECT_TRUE(value == c.value || (value.IsNull() && c.value.IsNull())) << c.text.toStdString();
  }
}

TEST(DbfValueReading, BooleansByTheirFirstByte)
{
  // The byte is passed with a count of 1, so the zero byte stays part of the array. It reads as
  // false, while a blank reads as Null.
  for (const char byte : {'\0', '0', 'F', 'N', 'f', 'n'})
    EXPECT_EQ(valueOfTextForDbfTest(QByteArray(1, byte), gisFieldTypeBoolean), Variant(false)) << int(byte);
  for (const char byte : {'\1', '1', 'T', 'Y', 't', 'y'})
    EXPECT_EQ(valueOfTextForDbfTest(QByteArray(1, byte), gisFieldTypeBoolean), Variant(true)) << int(byte);
  for (const char byte : {'?', ' ', 'x', '*'})
    EXPECT_TRUE(valueOfTextForDbfTest(QByteArray(1, byte), gisFieldTypeBoolean).IsNull()) << int(byte);
}

TEST(DbfValueBinary, ValuesTakeTheirBinaryWidthLittleEndian)
{
  // The binary width comes before the field width in the parameters but last in the format; take
  // care when adding calls.
  const auto bytesOf = [](const Variant &value, TGIS_FieldType type, std::int32_t binary, std::int32_t width = 0,
                          std::int32_t decimal = 0) {
    return GisDbfValueBytes(value, TGIS_DbfFieldFormat{type, width, decimal, binary}, 1252, QStringLiteral("B"));
  };
  // The number of bytes given is the binary width, so passing 4 or 8 bytes chooses the layout that
  // is decoded.
  const auto valueOf = [](const QByteArray &bytes, TGIS_FieldType type, std::int32_t width, std::int32_t decimal) {
    return GisDbfValueFromBytes(bytes.constData(),
                                TGIS_DbfFieldFormat{type, width, decimal, std::int32_t(bytes.size())}, 1252);
  };
  EXPECT_EQ(bytesOf(Variant(std::int32_t(0x01020304)), gisFieldTypeNumber, 4), QByteArray::fromHex("04030201"));
  EXPECT_EQ(bytesOf(Variant(std::int16_t(-2)), gisFieldTypeNumber, 2), QByteArray::fromHex("feff"));
  EXPECT_EQ(bytesOf(Variant(2.5), gisFieldTypeNumber, 4), QByteArray(4, '\0'));
  EXPECT_EQ(valueOf(QByteArray::fromHex("04030201"), gisFieldTypeNumber, 4, 0), Variant(std::int32_t(0x01020304)));

  const QByteArray half = bytesOf(Variant(0.5), gisFieldTypeFloat, 8);
  // 0.5 is 3FE0000000000000 as an IEEE double; stored low byte first, it ends in e0 3f.
  EXPECT_EQ(half, QByteArray::fromHex("000000000000e03f"));
  EXPECT_EQ(valueOf(half, gisFieldTypeFloat, 8, 0), Variant(0.5));
  // Eight bytes are read as a double in a number field as well.
  EXPECT_EQ(valueOf(half, gisFieldTypeNumber, 8, 2), Variant(0.5));
  EXPECT_EQ(bytesOf(Variant::Null(), gisFieldTypeFloat, 8), QByteArray(8, '\0'));

  // Dates: year (low byte first), month, day, then milliseconds since midnight.
  const Variant noon = Variant::FromDate(EncodeDate(2024, 2, 29) + 0.5);
  const QByteArray full = bytesOf(noon, gisFieldTypeDate, 8, 8);
  // 2024 is 07E8 in hex, stored as e8 07, followed by month 02 and day 1d (29). Noon is 43,200,000
  // milliseconds, 02932E00 in hex, stored as 00 2e 93 02.
  EXPECT_EQ(full, QByteArray::fromHex("e807021d002e9302"));
  EXPECT_DOUBLE_EQ(valueOf(full, gisFieldTypeDate, 8, 0).AsDouble(), EncodeDate(2024, 2, 29) + 0.5);
  EXPECT_EQ(valueOf(full, gisFieldTypeDate, 8, 0).VarType(), varDouble);
  // With four bytes there is room for one half, and the field width picks it: 10 stores the date,
  // 8 stores the time of day. Reading below follows the same rule, so the width must match the one
  // used for writing.
  EXPECT_EQ(bytesOf(noon, gisFieldTypeDate, 4, 10), QByteArray::fromHex("e807021d"));
  EXPECT_EQ(bytesOf(noon, gisFieldTypeDate, 4, 8), QByteArray::fromHex("002e9302"));
  EXPECT_EQ(bytesOf(Variant::Null(), gisFieldTypeDate, 8, 8), QByteArray(8, '\0'));
  EXPECT_EQ(valueOf(QByteArray::fromHex("e807021d"), gisFieldTypeDate, 10, 0),
            Variant::FromDate(EncodeDate(2024, 2, 29)));
  EXPECT_DOUBLE_EQ(valueOf(QByteArray::fromHex("002e9302"), gisFieldTypeDate, 8, 0).AsDouble(), 0.5);
  // Bytes that are all zero stand for no value, which is also how Null is written above.
  EXPECT_TRUE(valueOf(QByteArray(4, '\0'), gisFieldTypeDate, 8, 0).IsNull());
  EXPECT_TRUE(valueOf(QByteArray(8, '\0'), gisFieldTypeDate, 8, 0).IsNull());
}

TEST(DbfLanguageDriver, BytesAndCodePagesBothWays)
{
  // One byte is written for a code page, but several may be read as it: 850 is written as 2 and
  // read from eleven different bytes. The written byte is in its own read list in each case, so a
  // round trip keeps the code page.
  struct Case
  {
    std::int32_t codePage;
    std::uint8_t written;
    std::vector<std::uint8_t> read;
  };
  const Case cases[] = {
      {437, 1, {1, 9, 11, 13, 15, 17, 21, 24, 25, 27}},
      {850, 2, {2, 10, 14, 16, 18, 20, 22, 26, 29, 37, 55}},
      {1252, 3, {3, 88, 89}},
      {865, 102, {8, 23, 102}},
      {932, 19, {19, 123}},
      {863, 108, {28, 108}},
      {852, 100, {31, 34, 35, 64, 100, 135}},
      {860, 36, {36}},
      {866, 101, {38, 101}},
      {936, 77, {77, 122}},
      {949, 78, {78, 121}},
      {950, 79, {79, 120}},
      {874, 124, {80, 124}},
      {861, 103, {103}},
      {737, 106, {106, 134}},
      {857, 107, {107, 136}},
      {1250, 200, {200}},
      {1251, 201, {201}},
      {1254, 202, {202}},
      {1253, 203, {203}},
      {1257, 204, {204}},
  };
  int listed = 0;
  for (const Case &c : cases) {
    EXPECT_EQ(GisCodePageToDbfLanguageDriver(c.codePage), c.written) << c.codePage;
    for (const std::uint8_t byte : c.read)
      EXPECT_EQ(GisDbfLanguageDriverToCodePage(byte), c.codePage) << int(byte);
    listed += int(c.read.size());
  }
  int unlisted = 0;
  // The counter is an int because an 8-bit one would wrap to 0 and never reach 256.
  for (int byte = 0; byte < 256; ++byte)
    unlisted += GisDbfLanguageDriverToCodePage(std::uint8_t(byte)) == 0 ? 1 : 0;
  // The table lists 58 bytes, so the other 198 must give 0. A byte that gained a code page without
  // being added to the table breaks this sum.
  EXPECT_EQ(listed + unlisted, 256);
  EXPECT_EQ(GisDbfLanguageDriverToCodePage(87), 0);
  EXPECT_EQ(GisCodePageToDbfLanguageDriver(65001), 0);
  EXPECT_EQ(GisCodePageToDbfLanguageDriver(0), 0);
}

TEST(DbfStructure, HeaderAndDescriptorsRoundTripUnsigned)
{
  T_FileHeader header;
  header.Year = 126;
  header.Month = 12;
  header.Day = 14;
  header.RecordsCount = 3;
  // Both sizes lie above 32767, so they would come back negative if they passed through a signed
  // 16-bit type. 40001 is 9C41 in hex, seen below as 41 9c.
  header.HeaderSize = 40001;
  header.RecordSize = 65535;
  header.CodePage = 200;
  header.MultiUser[11] = 9;
  std::uint8_t bytes[T_FileHeader::Size];
  header.Encode(bytes);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(bytes), 12), QByteArray::fromHex("037e0c0e03000000419cffff"));
  EXPECT_EQ(bytes[29], 200);
  EXPECT_EQ(bytes[27], 9);
  const T_FileHeader back = T_FileHeader::Decode(bytes);
  EXPECT_EQ(back.HeaderSize, 40001);
  EXPECT_EQ(back.RecordSize, 65535);
  EXPECT_EQ(back.RecordsCount, 3);
  EXPECT_EQ(back.MultiUser[11], 9);

  T_FieldDescriptor descriptor;
  descriptor.SetNameText(QStringLiteral("abcdefghijklmn"));
  descriptor.FieldType = 'N';
  descriptor.Width = 12;
  descriptor.Decimal = 3;
  std::uint8_t field[T_FieldDescriptor::Size];
  descriptor.Encode(field);
  // The length 18 is given because the text holds zero bytes. Eleven letters fill the name
  // completely, so the type letter N follows with no zero between them, and decoding has to stop
  // by length.
  EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(field), 18), QByteArray("ABCDEFGHIJKN\0\0\0\0\x0c\x03", 18));
  EXPECT_EQ(T_FieldDescriptor::Decode(field).NameText(), QStringLiteral("ABCDEFGHIJK"));
  descriptor.SetNameText(QStringLiteral("Łąka"));
  // The name is put in capitals, and the two letters outside ASCII become question marks.
  EXPECT_EQ(descriptor.NameText(), QStringLiteral("??KA"));
}

TEST(DbfStructure, FieldLettersAndWrittenWidths)
{
  EXPECT_EQ(GisDbfFieldTypeOfLetter('C'), gisFieldTypeString);
  EXPECT_EQ(GisDbfFieldTypeOfLetter('N'), gisFieldTypeNumber);
  EXPECT_EQ(GisDbfFieldTypeOfLetter('F'), gisFieldTypeFloat);
  EXPECT_EQ(GisDbfFieldTypeOfLetter('L'), gisFieldTypeBoolean);
  EXPECT_EQ(GisDbfFieldTypeOfLetter('D'), gisFieldTypeDate);
  // Letters are matched exactly, so a small c is no field type.
  for (const char letter : {'M', 'c', 'I', '\0', '@'})
    EXPECT_FALSE(GisDbfFieldTypeOfLetter(letter).has_value()) << letter;

  struct Case
  {
    TGIS_FieldType type;
    std::int32_t width, decimal, binary;
    char letter;
    // The written values go into the descriptor; the stored ones are what the field itself holds
    // after the call, and the two can differ.
    std::int32_t writtenWidth, writtenDecimal, storedWidth, storedDecimal;
    // The width the field was declared with (read from its file, or made); 0 for none.
    std::int32_t declaredWidth = 0;
  };
  // A number keeps its integer digits first: (24,15) has 24 - 15 - 1 = 8 of them, so at width 20
  // there remain 20 - 8 - 1 = 11 decimals. Decimals also leave room for a digit and the point, so
  // (5,4) becomes (5,3). Binary fields are written with the letter C and their binary width, while
  // the field keeps its own width.
  const Case cases[] = {
      {gisFieldTypeString, 300, 2, 0, 'C', 254, 0, 254, 2},
      {gisFieldTypeString, 12, 0, 0, 'C', 12, 0, 12, 0},
      // Narrowed to 20, a number keeps its 21 integer digits as far as they go, before any decimal.
      {gisFieldTypeNumber, 25, 3, 0, 'N', 20, 0, 20, 0},
      // Another program's N(24,15) keeps its width; widened past 20, it keeps its 8 integer digits.
      {gisFieldTypeNumber, 24, 15, 0, 'N', 24, 15, 24, 15, 24},
      {gisFieldTypeNumber, 24, 15, 0, 'N', 20, 11, 20, 11},
      {gisFieldTypeNumber, 300, 0, 0, 'N', 254, 0, 254, 0, 300},
      {gisFieldTypeNumber, 18, 4, 0, 'N', 18, 4, 18, 4, 24},
      {gisFieldTypeNumber, 5, 4, 0, 'N', 5, 3, 5, 3},
      {gisFieldTypeNumber, 1, 1, 0, 'N', 1, 0, 1, 0},
      {gisFieldTypeFloat, 8, 2, 0, 'F', 20, 5, 20, 2},
      {gisFieldTypeBoolean, 4, 0, 0, 'L', 1, 0, 1, 0},
      {gisFieldTypeDate, 10, 0, 0, 'D', 8, 0, 8, 0},
      {gisFieldTypeDate, 10, 0, 8, 'C', 8, 0, 10, 0},
      {gisFieldTypeNumber, 10, 2, 4, 'C', 4, 0, 10, 2},
  };
  for (const Case &c : cases) {
    TGIS_FieldInfo field;
    field.SetNewName(QStringLiteral("road"));
    field.SetFieldType(c.type);
    field.SetNewWidth(c.width);
    field.SetNewDecimal(c.decimal);
    field.SetBinary(c.binary);
    // The declared width is separate from the new width set above; it is what lets a number stay
    // wider than 20.
    field.SetWidth(c.declaredWidth);
    // The call also adjusts the field it is given, so the new width and decimals are checked after
    // it.
    const T_FieldDescriptor descriptor = GisDbfDescriptorForField(field);
    EXPECT_EQ(descriptor.NameText(), QStringLiteral("ROAD"));
    EXPECT_EQ(descriptor.FieldType, c.letter) << int(c.type) << " " << c.width;
    EXPECT_EQ(descriptor.Width, c.writtenWidth) << int(c.type) << " " << c.width;
    EXPECT_EQ(descriptor.Decimal, c.writtenDecimal) << int(c.type) << " " << c.width;
    EXPECT_EQ(field.NewWidth(), c.storedWidth) << int(c.type) << " " << c.width;
    EXPECT_EQ(field.NewDecimal(), c.storedDecimal) << int(c.type) << " " << c.width;
  }
}
