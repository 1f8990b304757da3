#pragma once

#include "platform/db/FieldTypes.h"
#include "platform/rtl/Variant.h"

#include <QString>

#include <cstdint>

// One column of a result row as both ODBC engines see it: ADO reads it by its ADO type, the
// dbExpress engine by its data-set field type, both taken from the ODBC SQL type.
struct TGIS_DbColumnInfo
{
  QString Name;
  int16_t SqlType = 0;         // the ODBC SQL type (SQL_INTEGER, ...)
  TAdoDataType AdoType = adEmpty;
  TFieldType DataType = ftUnknown;
  int64_t DefinedSize = 0;     // characters of a text column
  int16_t NumericScale = 0;    // decimal places of a numeric column (the places of its BCD value)
  Variant Value;               // Null for a database NULL
};

// A column described by its ODBC SQL type, with the ADO and data-set types that type gives.
TGIS_DbColumnInfo GisDbColumnFromOdbc(const QString &name, int16_t sqlType, int64_t definedSize,
                                      int16_t numericScale, const Variant &value);

// The column's value as the kernel keeps it, by its ADO type: exact numerics as 64-bit integers
// when they have no scale (doubles otherwise, or when too large), 8-bit texts right-trimmed and
// re-decoded from dbCodePage when it differs from outCodePage, wide texts as they are.
Variant GisAdoFieldToVariant(const TGIS_DbColumnInfo &field, int32_t dbCodePage, int32_t outCodePage);
// The same by the data-set field type: BCD values with places as doubles, without as 32-bit
// integers (doubles when too large).
Variant GisDbFieldToVariant(const TGIS_DbColumnInfo &field, int32_t dbCodePage, int32_t outCodePage);

// The field kind a layer field gets for the column, and the width (of text columns only).
void GisAdoFieldKind(const TGIS_DbColumnInfo &field, TFieldType &kind, int32_t &width);
bool GisIsSupportedAdoField(const TGIS_DbColumnInfo &field);
void GisDbFieldKind(const TGIS_DbColumnInfo &field, TFieldType &kind, int32_t &width);
bool GisIsSupportedDbField(const TGIS_DbColumnInfo &field);
