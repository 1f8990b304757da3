/*
 * Checks, from tables of cases and without a database, how result columns become values and field
 * kinds. The steps follow a column's path: an ODBC type code gives a column its ADO and data set
 * types, the type then decides how the raw value is converted, and also which kind and width the
 * field is reported with. The ADO and the data set routes are tested side by side because their
 * rules differ. Columns are built by hand, each helper filling in the type of its own route.
 */
#include "gis/core/GisCodePages.h"
#include "gis/sources/sql/GisDbFields.h"

#include "platform/db/OdbcHandles.h"

#include <gtest/gtest.h>

namespace {

// Leaves DataType at its default, since the ADO functions are tested by AdoType.
TGIS_DbColumnInfo AdoColumn(TAdoDataType type, const Variant &value, int16_t scale = 0, int64_t size = 0)
{
  TGIS_DbColumnInfo column;
  column.AdoType = type;
  column.Value = value;
  column.NumericScale = scale;
  column.DefinedSize = size;
  return column;
}

// The counterpart for the data set route: it sets DataType and leaves AdoType at its default. The
// places go into NumericScale.
TGIS_DbColumnInfo DataSetColumn(TFieldType type, const Variant &value, int16_t places = 0, int64_t size = 0)
{
  TGIS_DbColumnInfo column;
  column.DataType = type;
  column.Value = value;
  column.NumericScale = places;
  column.DefinedSize = size;
  return column;
}

// "Łódź" as CP1250 bytes, read as if they were text of the system's ANSI code page.
Variant MisreadCp1250Text()
{
  // Encodes as 1250 and decodes with the system's code page, which garbles the letters unless the
  // two agree. The first letter is byte A3 in 1250, for example, and a 1252 system would read it
  // as a pound sign. The two blanks at the end let callers see the trimming as well.
  const QByteArray bytes = GisWideToCodePage(QStringLiteral("\u0141\u00f3d\u017a  "), 1250);
  return Variant::FromText(GisCodePageToWide(bytes, GisSystemCodePage()), varString);
}

} // namespace

TEST(GisDbFields, AdoValuesByType)
{
  struct Case
  {
    const char *what;
    TGIS_DbColumnInfo column;
    Variant expected;
  };
  // Scale 0 gives a 64-bit integer, but 1e30 does not fit and stays a double. The bigint is 2^53 +
  // 1, which a detour through a double would change. Eight-bit text loses blanks and tabs at its
  // end but keeps a leading blank; wide text is left as it is. Null stays null whatever the type.
  const Case cases[] = {
      {"numeric scale 0", AdoColumn(adNumeric, Variant(12.0)), Variant(int64_t(12))},
      {"numeric scale 0 as text", AdoColumn(adNumeric, Variant("12")), Variant(int64_t(12))},
      {"numeric scale 2", AdoColumn(adNumeric, Variant("12.5"), 2), Variant(12.5)},
      {"decimal too large", AdoColumn(adDecimal, Variant("1e30")), Variant(1e30)},
      {"bigint", AdoColumn(adBigInt, Variant("9007199254740993")), Variant(int64_t(9007199254740993))},
      {"varchar", AdoColumn(adVarChar, Variant("abc  \t")), Variant("abc")},
      {"char", AdoColumn(adChar, Variant(" x ")), Variant(" x")},
      {"wide text", AdoColumn(adVarWChar, Variant("abc  ")), Variant("abc  ")},
      {"boolean", AdoColumn(adBoolean, Variant(true)), Variant(true)},
      {"null", AdoColumn(adVarChar, Variant::Null()), Variant::Null()},
      {"null numeric", AdoColumn(adNumeric, Variant::Null(), 2), Variant::Null()},
      {"bytes", AdoColumn(adLongVarBinary, Variant::FromBytes(QByteArray("\x01\x00\x02", 3))),
       Variant::FromBytes(QByteArray("\x01\x00\x02", 3))},
  };
  for (const Case &c : cases) {
    // The two code pages are equal, so no text is decoded again here.
    const Variant value = GisAdoFieldToVariant(c.column, 1252, 1252);
    // The type is compared as well as the value, so that an integer cannot pass for a double of
    // the same amount.
    EXPECT_EQ(value.VarType(), c.expected.VarType()) << c.what;
    EXPECT_EQ(value, c.expected) << c.what;
  }
}

TEST(GisDbFields, EightBitTextIsDecodedAgainFromTheDatabasesCodePage)
{
  const Variant misread = MisreadCp1250Text();
  // The two pages differ, so the text is turned back into its bytes and decoded as 1250; the
  // blanks at the end go too.
  EXPECT_EQ(GisAdoFieldToVariant(AdoColumn(adVarChar, misread), 1250, 65001).AsString(),
            QStringLiteral("\u0141\u00f3d\u017a"));
  // The data set route must repair the same text in the same way.
  EXPECT_EQ(GisDbFieldToVariant(DataSetColumn(ftString, misread), 1250, 65001).AsString(),
            QStringLiteral("\u0141\u00f3d\u017a"));
  // With equal code pages the text is only trimmed.
  EXPECT_EQ(GisAdoFieldToVariant(AdoColumn(adVarChar, misread), 1250, 1250).AsString(),
            misread.AsString().trimmed());
  // Wide texts are never re-decoded.
  EXPECT_EQ(GisDbFieldToVariant(DataSetColumn(ftWideString, Variant("x  ")), 1250, 65001), Variant("x  "));
}

TEST(GisDbFields, BcdValuesWithAndWithoutPlaces)
{
  struct Case
  {
    const char *what;
    TGIS_DbColumnInfo column;
    Variant expected;
  };
  // Only the low six bits of the scale count as places: 0x41 leaves 1, so 1.5 is a double, and
  // 0x40 leaves 0, so 7 is an integer. Without places the result is a 32-bit integer, and
  // 12345678901, being above 2147483647, becomes a double.
  const Case cases[] = {
      {"places", DataSetColumn(ftFMTBcd, Variant("12.50"), 2), Variant(12.5)},
      {"no places", DataSetColumn(ftBCD, Variant("12"), 0), Variant(int32_t(12))},
      {"too large", DataSetColumn(ftFMTBcd, Variant("12345678901"), 0), Variant(12345678901.0)},
      {"places in the low six bits", DataSetColumn(ftBCD, Variant("1.5"), 0x41), Variant(1.5)},
      {"high bits only", DataSetColumn(ftBCD, Variant("7"), 0x40), Variant(int32_t(7))},
      {"null", DataSetColumn(ftBCD, Variant::Null(), 2), Variant::Null()},
      {"integer", DataSetColumn(ftInteger, Variant(int32_t(5))), Variant(int32_t(5))},
  };
  for (const Case &c : cases) {
    const Variant value = GisDbFieldToVariant(c.column, 0, 0);
    EXPECT_EQ(value.VarType(), c.expected.VarType()) << c.what;
    EXPECT_EQ(value, c.expected) << c.what;
  }
}

TEST(GisDbFields, AdoKindsRowByRow)
{
  struct Case
  {
    TAdoDataType type;
    TFieldType kind;
  };
  // Kinds are coarser than types: a bigint is reported as ftInteger and every decimal type listed
  // with a kind as ftFloat. Long texts, GUIDs and binary data have no kind.
  const Case cases[] = {
      {adSmallInt, ftSmallint}, {adTinyInt, ftSmallint},   {adUnsignedTinyInt, ftSmallint},
      {adUnsignedSmallInt, ftSmallint}, {adInteger, ftInteger}, {adUnsignedInt, ftInteger},
      {adBigInt, ftInteger},    {adUnsignedBigInt, ftInteger}, {adSingle, ftFloat},
      {adDouble, ftFloat},      {adCurrency, ftFloat},     {adDecimal, ftFloat},
      {adNumeric, ftFloat},     {adDate, ftDateTime},      {adDBDate, ftDateTime},
      {adDBTime, ftDateTime},   {adDBTimeStamp, ftDateTime}, {adBoolean, ftBoolean},
      {adChar, ftString},       {adWChar, ftString},       {adVarChar, ftString},
      {adVarWChar, ftString},   {adLongVarChar, ftUnknown}, {adLongVarWChar, ftUnknown},
      {adVarNumeric, ftUnknown}, {adGUID, ftUnknown},      {adLongVarBinary, ftUnknown},
      {adBSTR, ftUnknown},      {adEmpty, ftUnknown},
  };
  for (const Case &c : cases) {
    // Starting values that no row expects, so an output the function fails to set is noticed.
    TFieldType kind = ftBlob;
    int32_t width = -1;
    GisAdoFieldKind(AdoColumn(c.type, Variant(), 0, 40), kind, width);
    EXPECT_EQ(kind, c.kind) << c.type;
    // Each column is given size 40, but only texts may report it.
    EXPECT_EQ(width, c.kind == ftString ? 40 : 0) << c.type;
    // Support and kind must agree: a type is supported exactly when its kind is not ftUnknown.
    EXPECT_EQ(GisIsSupportedAdoField(AdoColumn(c.type, Variant())), c.kind != ftUnknown) << c.type;
  }
}

TEST(GisDbFields, DataSetKindsRowByRow)
{
  struct Case
  {
    TFieldType type;
    TFieldType kind;
    int32_t width;
  };
  // The texts take their width from the column, except ftVariant, which gets 50 although the
  // column says 40. ftWord keeps its own kind, while the other integer types become ftInteger.
  const Case cases[] = {
      {ftString, ftString, 40},   {ftFixedChar, ftString, 40}, {ftWideString, ftString, 40},
      {ftSmallint, ftInteger, 0}, {ftInteger, ftInteger, 0},   {ftAutoInc, ftInteger, 0},
      {ftLargeint, ftInteger, 0}, {ftWord, ftWord, 0},         {ftBoolean, ftBoolean, 0},
      {ftFloat, ftFloat, 0},      {ftCurrency, ftFloat, 0},    {ftBCD, ftFloat, 0},
      {ftFMTBcd, ftFloat, 0},     {ftDate, ftDateTime, 0},     {ftTime, ftDateTime, 0},
      {ftDateTime, ftDateTime, 0}, {ftTimeStamp, ftDateTime, 0}, {ftVariant, ftString, 50},
      {ftMemo, ftUnknown, 0},     {ftBlob, ftUnknown, 0},      {ftGuid, ftUnknown, 0},
      {ftFixedWideChar, ftUnknown, 0}, {ftWideMemo, ftUnknown, 0}, {ftUnknown, ftUnknown, 0},
  };
  for (const Case &c : cases) {
    // As in the ADO case, neither starting value is an expected result.
    TFieldType kind = ftBlob;
    int32_t width = -1;
    GisDbFieldKind(DataSetColumn(c.type, Variant(), 0, 40), kind, width);
    EXPECT_EQ(kind, c.kind) << int(c.type);
    EXPECT_EQ(width, c.width) << int(c.type);
    EXPECT_EQ(GisIsSupportedDbField(DataSetColumn(c.type, Variant())), c.kind != ftUnknown) << int(c.type);
  }
}

TEST(GisDbFields, OdbcTypesBecomeAdoAndDataSetTypes)
{
  struct Case
  {
    int sqlType;
    TAdoDataType ado;
    TFieldType dataSet;
  };
  // The mapping is not one to one: SQL_DECIMAL and SQL_NUMERIC both give adNumeric, and both wide
  // character types give ftWideString. The last row stands for any code without a mapping and must
  // end as adEmpty and ftUnknown.
  const Case cases[] = {
      {SQL_INTEGER, adInteger, ftInteger},         {SQL_SMALLINT, adSmallInt, ftSmallint},
      {SQL_BIGINT, adBigInt, ftLargeint},          {SQL_VARCHAR, adVarChar, ftString},
      {SQL_CHAR, adChar, ftFixedChar},             {SQL_WVARCHAR, adVarWChar, ftWideString},
      {SQL_WCHAR, adWChar, ftWideString},          {SQL_LONGVARCHAR, adLongVarChar, ftMemo},
      {SQL_NUMERIC, adNumeric, ftFMTBcd},          {SQL_DECIMAL, adNumeric, ftFMTBcd},
      {SQL_DOUBLE, adDouble, ftFloat},             {SQL_REAL, adSingle, ftFloat},
      {SQL_BIT, adBoolean, ftBoolean},             {SQL_TYPE_TIMESTAMP, adDBTimeStamp, ftTimeStamp},
      {SQL_TYPE_DATE, adDBDate, ftDate},           {SQL_LONGVARBINARY, adLongVarBinary, ftBlob},
      {SQL_GUID, adGUID, ftGuid},                  {12345, adEmpty, ftUnknown},
  };
  for (const Case &c : cases) {
    // Name, size, scale and value are the same for each row, because only the two types are
    // checked.
    const TGIS_DbColumnInfo column = GisDbColumnFromOdbc(QStringLiteral("C"), int16_t(c.sqlType), 10, 0, Variant());
    EXPECT_EQ(column.AdoType, c.ado) << c.sqlType;
    EXPECT_EQ(column.DataType, c.dataSet) << c.sqlType;
  }
}
