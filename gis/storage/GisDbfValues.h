#pragma once

#include "gis/vector/GisFieldInfo.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class Variant;

// The values of a table file's records: each field holds fixed-width text (numbers right-aligned,
// floats in exponent form, Y/N, yyyymmdd dates, texts in the table's code page) or, for a field
// that another layer kind stores binary-coded, little-endian bytes. Numbers are made and read
// with "." whatever the user's locale, without any process-wide state.

// How one field is laid out in a record.
struct TGIS_DbfFieldFormat
{
  TGIS_FieldType Type = gisFieldTypeString;
  std::int32_t Width = 0;
  std::int32_t Decimal = 0;
  // Bytes of a binary-coded value; 0 for text.
  std::int32_t Binary = 0;

  // Bytes the field takes in a record.
  std::int32_t RecordWidth() const { return Binary > 0 ? Binary : Width; }
};

// The bytes of a value in a field, exactly RecordWidth() of them. Bad values give the replacement
// texts of their type. A number is written with its declared decimals, or with as many as fit the
// width; one whose integer part does not fit raises, naming the field and the value, so that no
// save writes a value that reads back as another or as none. A number that is no number (NaN,
// infinity) is written as asterisks over the whole width (read back as null) and logged.
QByteArray GisDbfValueBytes(const Variant &value, const TGIS_DbfFieldFormat &format, std::int32_t codePage,
                            const QString &fieldName);

// The exponent form of a float field: "%.15e" cut to 16 characters, "E", the sign and two exponent
// digits (1234.5 gives 1.23450000000000E+03); an exponent of three digits keeps one mantissa
// character less (1.0000000000000E+150). Narrower widths keep fewer, rounded, decimals. Empty when
// the value cannot be written in the width.
QByteArray GisDbfFloatText(double value, std::int32_t width);

// The value of a field from its bytes (RecordWidth() of them): null for empty texts, for texts that
// start with "*", for numbers that are no finite numbers ("nan", "inf", "abc") and for dates that
// are no dates. An integer field reads as far as it has digits ("12.5" gives 12); dates are
// yyyymmdd or mm/dd/yyyy. Failures of other kinds raise.
Variant GisDbfValueFromBytes(const char *bytes, const TGIS_DbfFieldFormat &format, std::int32_t codePage);
