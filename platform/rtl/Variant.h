#pragma once

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <type_traits>

// Type codes of a variant value, as the kernel's stored data and drivers know them.
using TVarType = uint16_t;
enum : TVarType {
  varEmpty = 0,
  varNull = 1,
  varSmallint = 2,
  varInteger = 3,
  varSingle = 4,
  varDouble = 5,
  varCurrency = 6,
  varDate = 7,
  varOleStr = 8,
  varBoolean = 11,
  varShortInt = 16,
  varByte = 17,
  varWord = 18,
  varLongWord = 19,
  varInt64 = 20,
  varUInt64 = 21,
  varOleStrByRef = 72,
  varString = 256,
  varUString = 258,
  varArray = 0x2000,
  varByteArray = varArray | varByte,
};

class EVariantError : public Exception
{
public:
  using Exception::Exception;
};

// A value that cannot become the asked type ("Could not convert variant of type (String) into type (Integer)").
class EVariantTypeCastError : public EVariantError
{
public:
  using EVariantError::EVariantError;
};

// A number too large for the asked type.
class EVariantOverflowError : public EVariantError
{
public:
  using EVariantError::EVariantError;
};

// The result of comparing two variants.
enum TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };

// A tagged value: empty, null, an integer of some width, a float, currency, a date, a
// boolean or a text. Conversions follow the stored data's rules rather than QVariant's:
// empty converts to zero, "" or False; null converts to nothing (it raises); texts convert
// to numbers and booleans when they read as such ("1", "2.5", "True"); floats round half
// to even into integers; booleans are -1 and 0 as numbers and "True"/"False" as texts.
class Variant
{
public:
  Variant() = default;

  template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
  Variant(T value) : FType(IntegerTypeOf<T>())
  {
    if constexpr (std::is_signed_v<T>)
      FInteger = int64_t(value);
    else
      FInteger = int64_t(uint64_t(value));
  }
  Variant(bool value) : FType(varBoolean), FInteger(value ? 1 : 0) {}
  Variant(double value) : FType(varDouble), FFloat(value) {}
  Variant(float value) : FType(varSingle), FFloat(value) {}
  Variant(const QString &value) : FType(varUString), FText(value) {}
  Variant(const char *utf8) : FType(varUString), FText(QString::fromUtf8(utf8)) {}

  static Variant Null();
  static Variant FromDate(TDateTime value);
  // Currency keeps four decimals exactly (the value is held in ten-thousandths).
  static Variant FromCurrency(double value);
  // A text with a given string type code (varOleStr, varOleStrByRef, varString, varUString).
  static Variant FromText(const QString &value, TVarType type);
  // An integer with a given integer type code, range-checked (EVariantOverflowError).
  static Variant FromInteger(int64_t value, TVarType type);
  // An array of bytes (type varByteArray), as blobs travel.
  static Variant FromBytes(const QByteArray &bytes);

  TVarType VarType() const { return FType; }
  bool IsEmpty() const { return FType == varEmpty; }
  bool IsNull() const { return FType == varNull; }
  bool IsText() const
  {
    return FType == varOleStr || FType == varOleStrByRef || FType == varString || FType == varUString;
  }
  bool IsIntegral() const
  {
    switch (FType) {
    case varShortInt:
    case varByte:
    case varSmallint:
    case varWord:
    case varInteger:
    case varLongWord:
    case varInt64:
    case varUInt64:
      return true;
    default:
      return false;
    }
  }
  bool IsFloat() const { return FType == varSingle || FType == varDouble; }
  bool IsByteArray() const { return FType == varByteArray; }

  // The bytes of a byte array (empty for other types); the mutable form lets a reader fill
  // an array it created large enough.
  const QByteArray &Bytes() const { return FBytes; }
  QByteArray &Bytes() { return FBytes; }

  // Conversions; EVariantTypeCastError for null and unconvertible values, EVariantOverflowError
  // for numbers outside the target's range.
  int64_t AsInt64() const;
  int32_t AsInteger() const;
  uint64_t AsUInt64() const;
  double AsDouble() const;
  bool AsBoolean() const;
  QString AsString() const;
  // The text of a text value without copying it (hot comparisons read it in place); empty for
  // every other type, which AsString converts instead.
  const QString &Text() const { return FText; }
  TDateTime AsDateTime() const;
  // The value converted to another type code (range-checked for the integer widths).
  Variant AsType(TVarType type) const;

  // Currency as its count of ten-thousandths.
  int64_t CurrencyUnits() const { return FInteger; }

  friend bool operator==(const Variant &a, const Variant &b);
  friend bool operator!=(const Variant &a, const Variant &b) { return !(a == b); }

private:
  template <typename T>
  static constexpr TVarType IntegerTypeOf()
  {
    if constexpr (sizeof(T) == 1)
      return std::is_signed_v<T> ? varShortInt : varByte;
    else if constexpr (sizeof(T) == 2)
      return std::is_signed_v<T> ? varSmallint : varWord;
    else if constexpr (sizeof(T) == 4)
      return std::is_signed_v<T> ? varInteger : varLongWord;
    else
      return std::is_signed_v<T> ? varInt64 : varUInt64;
  }

  [[noreturn]] void RaiseCast(TVarType target) const;

  TVarType FType = varEmpty;
  int64_t FInteger = 0;  // integers (uint64 as its bit pattern), booleans, currency units
  double FFloat = 0;     // single, double, date
  QString FText;
  QByteArray FBytes;
};

// The name of a type code as messages show it ("Integer", "UnicodeString", ...).
QString VarTypeName(TVarType type);
bool VarIsStr(const Variant &value);
// Orders two variants: null below everything, texts against texts case-sensitively,
// a text against a number as a number (EVariantTypeCastError when it is not one).
TVariantRelationship VarCompareValue(const Variant &a, const Variant &b);
