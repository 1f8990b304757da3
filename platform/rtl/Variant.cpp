#include "platform/rtl/Variant.h"

#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>
#include <limits>

namespace {

struct TIntegerRange {
  int64_t Min;
  uint64_t Max;
};

bool IntegerRangeOf(TVarType type, TIntegerRange &range)
{
  switch (type) {
  case varShortInt: range = {-128, 127}; return true;
  case varByte: range = {0, 255}; return true;
  case varSmallint: range = {-32768, 32767}; return true;
  case varWord: range = {0, 65535}; return true;
  case varInteger: range = {INT32_MIN, INT32_MAX}; return true;
  case varLongWord: range = {0, UINT32_MAX}; return true;
  case varInt64: range = {INT64_MIN, uint64_t(INT64_MAX)}; return true;
  case varUInt64: range = {0, UINT64_MAX}; return true;
  default: return false;
  }
}

bool IsTextType(TVarType type)
{
  return type == varOleStr || type == varOleStrByRef || type == varString || type == varUString;
}

constexpr double kTwo63 = 9223372036854775808.0;

} // namespace

Variant Variant::Null()
{
  Variant v;
  v.FType = varNull;
  return v;
}

Variant Variant::FromDate(TDateTime value)
{
  Variant v;
  v.FType = varDate;
  v.FFloat = value;
  return v;
}

Variant Variant::FromCurrency(double value)
{
  Variant v;
  v.FType = varCurrency;
  const double units = value * 10000.0;
  if (!(std::abs(units) < kTwo63))
    throw EVariantOverflowError(QStringLiteral("Overflow while converting variant of type (Double) into type (Currency)"));
  v.FInteger = Round(units);
  return v;
}

Variant Variant::FromText(const QString &value, TVarType type)
{
  Variant v(value);
  if (IsTextType(type))
    v.FType = type;
  return v;
}

Variant Variant::FromInteger(int64_t value, TVarType type)
{
  return Variant(value).AsType(type);
}

Variant Variant::FromBytes(const QByteArray &bytes)
{
  Variant v;
  v.FType = varByteArray;
  v.FBytes = bytes;
  return v;
}

void Variant::RaiseCast(TVarType target) const
{
  throw EVariantTypeCastError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                                  .arg(VarTypeName(FType), VarTypeName(target)));
}

int64_t Variant::AsInt64() const
{
  auto fromFloat = [this](double value) -> int64_t {
    const double rounded = std::nearbyint(value);
    if (!(rounded >= -kTwo63 && rounded < kTwo63))
      throw EVariantOverflowError(QStringLiteral("Overflow while converting variant of type (%1) into type (Int64)")
                                      .arg(VarTypeName(FType)));
    return int64_t(rounded);
  };
  switch (FType) {
  case varEmpty:
    return 0;
  case varBoolean:
    return FInteger ? -1 : 0;
  case varUInt64:
    if (uint64_t(FInteger) > uint64_t(INT64_MAX))
      throw EVariantOverflowError(QStringLiteral("Overflow while converting variant of type (UInt64) into type (Int64)"));
    return FInteger;
  case varSingle:
  case varDouble:
  case varDate:
    return fromFloat(FFloat);
  case varCurrency:
    return fromFloat(FInteger / 10000.0);
  default:
    break;
  }
  if (IsIntegral())
    return FInteger;
  if (IsText()) {
    int64_t i;
    if (TryStrToInt64(FText, i))
      return i;
    double d;
    if (TryStrToFloat(FText, d))
      return fromFloat(d);
    bool b;
    if (TryStrToBool(FText, b))
      return b ? -1 : 0;
  }
  RaiseCast(varInt64);
}

int32_t Variant::AsInteger() const
{
  try {
    return int32_t(AsType(varInteger).FInteger);
  } catch (const EVariantTypeCastError &) {
    RaiseCast(varInteger);
  }
}

uint64_t Variant::AsUInt64() const
{
  if (FType == varUInt64)
    return uint64_t(FInteger);
  const int64_t value = AsInt64();
  if (value < 0)
    throw EVariantOverflowError(QStringLiteral("Overflow while converting variant of type (%1) into type (UInt64)")
                                    .arg(VarTypeName(FType)));
  return uint64_t(value);
}

double Variant::AsDouble() const
{
  switch (FType) {
  case varEmpty:
    return 0;
  case varBoolean:
    return FInteger ? -1 : 0;
  case varSingle:
  case varDouble:
  case varDate:
    return FFloat;
  case varCurrency:
    return FInteger / 10000.0;
  case varUInt64:
    return double(uint64_t(FInteger));
  default:
    break;
  }
  if (IsIntegral())
    return double(FInteger);
  if (IsText()) {
    double d;
    if (TryStrToFloat(FText, d))
      return d;
    bool b;
    if (TryStrToBool(FText, b))
      return b ? -1 : 0;
  }
  RaiseCast(varDouble);
}

bool Variant::AsBoolean() const
{
  switch (FType) {
  case varEmpty:
    return false;
  case varSingle:
  case varDouble:
  case varDate:
    return FFloat != 0;
  default:
    break;
  }
  if (IsIntegral() || FType == varBoolean || FType == varCurrency)
    return FInteger != 0;
  if (IsText()) {
    bool b;
    if (TryStrToBool(FText, b))
      return b;
  }
  RaiseCast(varBoolean);
}

QString Variant::AsString() const
{
  switch (FType) {
  case varEmpty:
    return QString();
  case varBoolean:
    return BoolToStr(FInteger != 0, true);
  case varSingle:
  case varDouble:
    return FloatToStr(FFloat);
  case varDate:
    return DateTimeToStr(FFloat);
  case varCurrency:
    return FloatToStr(FInteger / 10000.0);
  case varUInt64:
    return QString::number(uint64_t(FInteger));
  default:
    break;
  }
  if (IsIntegral())
    return IntToStr(FInteger);
  if (IsText())
    return FText;
  RaiseCast(varUString);
}

TDateTime Variant::AsDateTime() const
{
  if (IsText()) {
    TDateTime value;
    if (TryStrToDateTime(FText, value))
      return value;
    RaiseCast(varDate);
  }
  if (FType == varNull)
    RaiseCast(varDate);
  return AsDouble();
}

Variant Variant::AsType(TVarType type) const
{
  if (type == FType)
    return *this;
  TIntegerRange range;
  if (IntegerRangeOf(type, range)) {
    if (FType == varNull)
      RaiseCast(type);
    Variant v;
    v.FType = type;
    if (type == varUInt64) {
      v.FInteger = int64_t(AsUInt64());
      return v;
    }
    const int64_t value = AsInt64();
    if (value < range.Min || (value >= 0 && uint64_t(value) > range.Max))
      throw EVariantOverflowError(QStringLiteral("Overflow while converting variant of type (%1) into type (%2)")
                                      .arg(VarTypeName(FType), VarTypeName(type)));
    v.FInteger = value;
    return v;
  }
  switch (type) {
  case varEmpty:
    return Variant();
  case varNull:
    return Null();
  case varSingle:
    return Variant(float(AsDouble()));
  case varDouble:
    return Variant(AsDouble());
  case varCurrency:
    return FromCurrency(AsDouble());
  case varDate:
    return FromDate(AsDateTime());
  case varBoolean:
    return Variant(AsBoolean());
  default:
    break;
  }
  if (IsTextType(type)) {
    if (FType == varNull)
      RaiseCast(type);
    return FromText(AsString(), type);
  }
  RaiseCast(type);
}

QString VarTypeName(TVarType type)
{
  switch (type) {
  case varEmpty: return QStringLiteral("Empty");
  case varNull: return QStringLiteral("Null");
  case varSmallint: return QStringLiteral("Smallint");
  case varInteger: return QStringLiteral("Integer");
  case varSingle: return QStringLiteral("Single");
  case varDouble: return QStringLiteral("Double");
  case varCurrency: return QStringLiteral("Currency");
  case varDate: return QStringLiteral("Date");
  case varOleStr: return QStringLiteral("OleStr");
  case varBoolean: return QStringLiteral("Boolean");
  case varShortInt: return QStringLiteral("ShortInt");
  case varByte: return QStringLiteral("Byte");
  case varWord: return QStringLiteral("Word");
  case varLongWord: return QStringLiteral("Cardinal");
  case varInt64: return QStringLiteral("Int64");
  case varUInt64: return QStringLiteral("UInt64");
  case varOleStrByRef: return QStringLiteral("OleStr ByRef");
  case varString: return QStringLiteral("String");
  case varByteArray: return QStringLiteral("Array Byte");
  case varUString: return QStringLiteral("UnicodeString");
  default: return QStringLiteral("$%1").arg(type, 4, 16, QLatin1Char('0')).toUpper();
  }
}

bool VarIsStr(const Variant &value)
{
  return value.IsText();
}

namespace {

template <typename T>
TVariantRelationship Relate(const T &a, const T &b)
{
  if (a < b)
    return vrLessThan;
  if (b < a)
    return vrGreaterThan;
  return vrEqual;
}

// Empty stands for the neutral value of the type it meets.
Variant NeutralLike(const Variant &other)
{
  if (other.IsText())
    return Variant(QString());
  if (other.VarType() == varBoolean)
    return Variant(false);
  return Variant(0);
}

} // namespace

TVariantRelationship VarCompareValue(const Variant &a, const Variant &b)
{
  if (a.IsNull() || b.IsNull()) {
    if (a.IsNull() && b.IsNull())
      return vrEqual;
    return a.IsNull() ? vrLessThan : vrGreaterThan;
  }
  if (a.IsByteArray() || b.IsByteArray()) {
    if (!(a.IsByteArray() && b.IsByteArray()))
      throw EVariantError(QStringLiteral("Invalid variant operation"));
    const int c = a.Bytes().compare(b.Bytes());
    return c < 0 ? vrLessThan : (c > 0 ? vrGreaterThan : vrEqual);
  }
  if (a.IsEmpty() && b.IsEmpty())
    return vrEqual;
  if (a.IsEmpty())
    return VarCompareValue(NeutralLike(b), b);
  if (b.IsEmpty())
    return VarCompareValue(a, NeutralLike(a));

  if (a.IsText() && b.IsText()) {
    const int c = a.AsString().compare(b.AsString(), Qt::CaseSensitive);
    return c < 0 ? vrLessThan : (c > 0 ? vrGreaterThan : vrEqual);
  }
  if (a.VarType() == varBoolean && b.VarType() == varBoolean)
    return Relate(a.AsBoolean(), b.AsBoolean());
  if ((a.IsText() && b.VarType() == varBoolean) || (b.IsText() && a.VarType() == varBoolean))
    return Relate(a.AsBoolean(), b.AsBoolean());
  if (a.VarType() == varDate || b.VarType() == varDate)
    return Relate(a.AsDateTime(), b.AsDateTime());

  const bool aIntegral = a.IsIntegral() || a.VarType() == varBoolean;
  const bool bIntegral = b.IsIntegral() || b.VarType() == varBoolean;
  if (aIntegral && bIntegral) {
    if (a.VarType() == varUInt64 || b.VarType() == varUInt64) {
      // Compare through the sign first so that large unsigned values stay exact.
      const bool aNegative = a.VarType() != varUInt64 && a.AsInt64() < 0;
      const bool bNegative = b.VarType() != varUInt64 && b.AsInt64() < 0;
      if (aNegative != bNegative)
        return aNegative ? vrLessThan : vrGreaterThan;
      if (aNegative)
        return Relate(a.AsInt64(), b.AsInt64());
      return Relate(a.AsUInt64(), b.AsUInt64());
    }
    return Relate(a.AsInt64(), b.AsInt64());
  }
  if (a.VarType() == varCurrency && b.VarType() == varCurrency)
    return Relate(a.CurrencyUnits(), b.CurrencyUnits());
  const double x = a.AsDouble();
  const double y = b.AsDouble();
  if (std::isnan(x) || std::isnan(y))
    return vrNotEqual;
  return Relate(x, y);
}

bool operator==(const Variant &a, const Variant &b)
{
  return VarCompareValue(a, b) == vrEqual;
}
