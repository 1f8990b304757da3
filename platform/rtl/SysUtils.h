#pragma once

#include <QString>

#include <cstdint>

// Text and number routines with Delphi's semantics: 1-based positions, ASCII case rules
// where Delphi has them, EConvertError for texts that are not numbers. Numbers are written
// and read with "." unless a separator is given: stored texts never depend on the locale.

// The line break of stored texts (they keep their Windows form).
inline const QString sLineBreak = QStringLiteral("\r\n");

// Up to count characters from the 1-based index; an index below 1 counts from 1,
// one past the end or a count below 1 gives the empty text.
QString Copy(const QString &text, qsizetype index, qsizetype count);
// The 1-based position of the first occurrence of sub in text, 0 when absent or sub is empty.
qsizetype Pos(const QString &sub, const QString &text);
// As Pos, starting the search at the 1-based offset.
qsizetype PosEx(const QString &sub, const QString &text, qsizetype offset);

// Characters up to the blank (code 32 and below) are removed from the ends.
QString Trim(const QString &text);
QString TrimLeft(const QString &text);
QString TrimRight(const QString &text);

// ASCII letters only, as Delphi's UpperCase/LowerCase/SameText/CompareText.
QString UpperCase(const QString &text);
QString LowerCase(const QString &text);
bool SameText(const QString &a, const QString &b);
int CompareText(const QString &a, const QString &b);
// Letters of every script (the locale-aware family).
QString AnsiUpperCase(const QString &text);
QString AnsiLowerCase(const QString &text);
bool AnsiSameText(const QString &a, const QString &b);
int AnsiCompareText(const QString &a, const QString &b);

QString IntToStr(int64_t value);
// Upper-case hexadecimal, zero-padded to at least digits characters.
QString IntToHex(uint64_t value, int digits);

// Integers: optional blanks before, an optional sign, decimal digits or "$"/"0x" hexadecimal.
// A hexadecimal number is the bit pattern of the value: "$FFFFFFFF" reads as -1.
bool TryStrToInt(const QString &text, int32_t &value);
bool TryStrToInt64(const QString &text, int64_t &value);
int32_t StrToInt(const QString &text);     // EConvertError "'x' is not a valid integer value"
int64_t StrToInt64(const QString &text);   // EConvertError as StrToInt
int32_t StrToIntDef(const QString &text, int32_t defaultValue);
int64_t StrToInt64Def(const QString &text, int64_t defaultValue);

// Floats: blanks around, an optional sign, digits with at most one decimal separator,
// an optional exponent. No thousand separators, no INF or NAN words.
bool TryStrToFloat(const QString &text, double &value, QChar decimalSeparator = QLatin1Char('.'));
// EConvertError "'x' is not a valid floating point value".
double StrToFloat(const QString &text, QChar decimalSeparator = QLatin1Char('.'));
double StrToFloatDef(const QString &text, double defaultValue, QChar decimalSeparator = QLatin1Char('.'));

// The general number form: at most precision significant digits, trailing zeros dropped,
// fixed notation unless the exponent needs more than precision integer digits or the value
// is below 0.0001 (then 1E15, 1E-5). NaN and infinities are "NAN", "INF", "-INF".
QString FloatToStr(double value, QChar decimalSeparator = QLatin1Char('.'));
QString FloatToStrGeneral(double value, int precision, QChar decimalSeparator = QLatin1Char('.'));

// Booleans as texts: "True"/"False" (useBoolStrs) or "-1"/"0".
QString BoolToStr(bool value, bool useBoolStrs = false);
// Words True/False (any case) or a number (non-zero is True).
bool TryStrToBool(const QString &text, bool &value);
bool StrToBool(const QString &text);  // EConvertError "'x' is not a valid boolean value"
