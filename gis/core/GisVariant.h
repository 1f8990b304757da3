#pragma once

#include "platform/rtl/Variant.h"

#include <cstdint>

// Tolerant conversions of attribute values: null and empty read as the neutral value.
int16_t GisVarToSmallInt(const Variant &value);
int32_t GisVarToInteger(const Variant &value);
int64_t GisVarToInt64(const Variant &value);
double GisVarToDouble(const Variant &value);
QString GisVarToString(const Variant &value);
// Null and empty give 1899-12-31 (1.0).
TDateTime GisVarToDateTime(const Variant &value);

// Plain conversions: null raises, as every other value that does not convert.
uint8_t GisVarToByte(const Variant &value);
uint16_t GisVarToWord(const Variant &value);
int8_t GisVarToShortInt(const Variant &value);   // through the 32-bit conversion, then cut
uint32_t GisVarToCardinal(const Variant &value);  // through the 64-bit conversion, then cut
int64_t GisVarToInt64Plain(const Variant &value);

// Null and empty are False; texts read as numbers, True/False, Y/N, T/F, YES/NO (any case);
// anything else goes through the standard conversion, which raises for other texts.
bool GisVarToBoolean(const Variant &value);

// The value's category: 2 empty or null, 3 signed integers up to 32 bits, 4 unsigned
// integers up to 32 bits, 5 64-bit integer, 7 floats, 8 currency, 9 date, 10 boolean,
// 11 8-bit string, 12 UTF-16 strings (OLE strings by reference too), 1 everything else.
int GisVarKind(const Variant &value);
bool GisVarIsString(const Variant &value);
// The value as a UTF-16 string variant's text; null and other unconvertible values raise.
QString GisVarAsString(const Variant &value);
// Texts compare exactly (case included); anything else by the variant equality.
bool GisVarSame(const Variant &a, const Variant &b);
void GisVarSetNull(Variant &value);
// Copies count bytes into a byte-array variant that holds at least that many; anything
// else (not an array, too small, a negative count) raises EVariantError.
void GisBufferToVarArray(Variant &array, const void *buffer, qsizetype count);
