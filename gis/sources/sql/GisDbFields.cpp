/*
 * Turns a result column's ODBC description and value into what a layer keeps: a value, and a field
 * kind with a width. One function fills the column record from its SQL type, setting the ADO type
 * and the data-set type together; the ADO functions then go by the first and the data-set
 * functions by the second. Kinds come from two constant tables searched by one template, and a
 * type without a row stays ftUnknown, which the support checks report as unsupported. Nothing is
 * kept between calls.
 */
#include "gis/sources/sql/GisDbFields.h"

#include "gis/core/GisCodePages.h"
#include "gis/core/GisVariant.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <climits>

namespace {

template <typename TKey>
struct TKindRow
{
  TKey type;
  TFieldType kind;
  bool textWidth;  // the width is the column's size
};

// Types without a row, such as adVarNumeric and adLongVarChar, give no field kind, although
// GisAdoFieldToVariant still converts their values.
constexpr TKindRow<TAdoDataType> kAdoKinds[] = {
    {adSmallInt, ftSmallint, false},    {adTinyInt, ftSmallint, false},     {adUnsignedTinyInt, ftSmallint, false},
    {adUnsignedSmallInt, ftSmallint, false}, {adInteger, ftInteger, false}, {adUnsignedInt, ftInteger, false},
    {adBigInt, ftInteger, false},       {adUnsignedBigInt, ftInteger, false}, {adSingle, ftFloat, false},
    {adDouble, ftFloat, false},         {adCurrency, ftFloat, false},       {adDecimal, ftFloat, false},
    {adNumeric, ftFloat, false},        {adDate, ftDateTime, false},        {adDBDate, ftDateTime, false},
    {adDBTime, ftDateTime, false},      {adDBTimeStamp, ftDateTime, false}, {adBoolean, ftBoolean, false},
    {adChar, ftString, true},           {adWChar, ftString, true},          {adVarChar, ftString, true},
    {adVarWChar, ftString, true},
};

// Small integers become ftInteger here, while the ADO table keeps them as ftSmallint. ftVariant
// has no row because GisDbFieldKind settles it before the search.
constexpr TKindRow<TFieldType> kDataSetKinds[] = {
    {ftString, ftString, true},     {ftFixedChar, ftString, true},  {ftWideString, ftString, true},
    {ftSmallint, ftInteger, false}, {ftInteger, ftInteger, false},  {ftAutoInc, ftInteger, false},
    {ftLargeint, ftInteger, false}, {ftWord, ftWord, false},        {ftBoolean, ftBoolean, false},
    {ftFloat, ftFloat, false},      {ftCurrency, ftFloat, false},   {ftBCD, ftFloat, false},
    {ftFMTBcd, ftFloat, false},     {ftDate, ftDateTime, false},    {ftTime, ftDateTime, false},
    {ftDateTime, ftDateTime, false}, {ftTimeStamp, ftDateTime, false},
};

template <typename TKey, std::size_t N>
void KindFrom(const TKindRow<TKey> (&rows)[N], TKey type, int64_t size, TFieldType &kind, int32_t &width)
{
  // Set before the search, so that a type without a row never leaves the caller's variables as
  // they were; the support checks pass them in uninitialised.
  kind = ftUnknown;
  width = 0;
  for (const TKindRow<TKey> &row : rows)
    if (row.type == type) {
      kind = row.kind;
      // The size has 64 bits and the width 32: a column reporting 4294967295 characters gets
      // 2147483647, and a negative size gives 0.
      width = row.textWidth ? int32_t(std::clamp<int64_t>(size, 0, INT32_MAX)) : 0;
      return;
    }
}

// An 8-bit text right-trimmed; when the code pages differ, its bytes (as the system's ANSI code
// page gives them back) are decoded again from the database's code page.
Variant EightBitText(const Variant &value, int32_t dbCodePage, int32_t outCodePage)
{
  if (dbCodePage == outCodePage)
    return Variant(TrimRight(value.AsString()));
  const QByteArray bytes = GisWideToCodePage(value.AsString(), GisSystemCodePage());
  return Variant(TrimRight(GisCodePageToWide(bytes, dbCodePage)));
}

// The exact conversion is tried first; a number too large for 64 bits raises EVariantError and
// becomes a double, which keeps its magnitude but not all its digits.
Variant Int64OrDouble(const Variant &value)
{
  try {
    return Variant(value.AsInt64());
  } catch (const EVariantError &) {
    return Variant(value.AsDouble());
  }
}

Variant Int32OrDouble(const Variant &value)
{
  try {
    return Variant(value.AsInteger());
  } catch (const EVariantError &) {
    return Variant(value.AsDouble());
  }
}

} // namespace

TGIS_DbColumnInfo GisDbColumnFromOdbc(const QString &name, int16_t sqlType, int64_t definedSize,
                                      int16_t numericScale, const Variant &value)
{
  TGIS_DbColumnInfo column;
  column.Name = name;
  column.SqlType = sqlType;
  column.AdoType = OdbcSqlTypeToAdoType(sqlType);
  column.DataType = OdbcSqlTypeToFieldType(sqlType);
  column.DefinedSize = definedSize;
  column.NumericScale = numericScale;
  column.Value = value;
  return column;
}

Variant GisAdoFieldToVariant(const TGIS_DbColumnInfo &field, int32_t dbCodePage, int32_t outCodePage)
{
  const Variant &value = field.Value;
  if (value.IsNull())
    return Variant::Null();
  switch (field.AdoType) {
  case adDecimal:
  case adNumeric:
  case adVarNumeric:
    // With scale 2 the value 12.50 becomes the double 12.5; with scale 0 the value 12 stays the
    // integer 12.
    return field.NumericScale != 0 ? Variant(value.AsDouble()) : Int64OrDouble(value);
  case adBigInt:
  case adUnsignedBigInt:
    return Int64OrDouble(value);
  case adChar:
  case adVarChar:
  case adLongVarChar:
    return EightBitText(value, dbCodePage, outCodePage);
  default:
    return value;
  }
}

Variant GisDbFieldToVariant(const TGIS_DbColumnInfo &field, int32_t dbCodePage, int32_t outCodePage)
{
  const Variant &value = field.Value;
  if (value.IsNull())
    return Variant::Null();
  // Only the low six bits of the scale count: 2 gives a double, while 64 masks to 0 and is read as
  // a whole number.
  if (field.DataType == ftBCD || field.DataType == ftFMTBcd)
    return (field.NumericScale & 0x3F) != 0 ? Variant(value.AsDouble()) : Int32OrDouble(value);
  if (GisVarKind(value) == 11)
    return EightBitText(value, dbCodePage, outCodePage);
  return value;
}

void GisAdoFieldKind(const TGIS_DbColumnInfo &field, TFieldType &kind, int32_t &width)
{
  KindFrom(kAdoKinds, field.AdoType, field.DefinedSize, kind, width);
}

bool GisIsSupportedAdoField(const TGIS_DbColumnInfo &field)
{
  TFieldType kind;
  int32_t width;
  GisAdoFieldKind(field, kind, width);
  return kind != ftUnknown;
}

void GisDbFieldKind(const TGIS_DbColumnInfo &field, TFieldType &kind, int32_t &width)
{
  // Any variant column becomes a string 50 characters wide, whatever size it reports.
  if (field.DataType == ftVariant) {
    kind = ftString;
    width = 50;
    return;
  }
  KindFrom(kDataSetKinds, field.DataType, field.DefinedSize, kind, width);
}

bool GisIsSupportedDbField(const TGIS_DbColumnInfo &field)
{
  TFieldType kind;
  int32_t width;
  GisDbFieldKind(field, kind, width);
  return kind != ftUnknown;
}
