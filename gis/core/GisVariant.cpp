/*
 * Converts loosely typed attribute values to C++ types, and classifies, compares and fills them.
 * The conversions with a neutral result test IsNothing first, so empty and null never reach the
 * Variant conversion; the plain ones pass the value straight on and let Variant raise. No state is
 * kept between calls, and only GisVarSetNull and GisBufferToVarArray change their argument.
 */
#include "gis/core/GisVariant.h"

#include "platform/rtl/SysUtils.h"

#include <cstring>

namespace {

inline bool IsNothing(const Variant &value) { return value.IsEmpty() || value.IsNull(); }

} // namespace

int16_t GisVarToSmallInt(const Variant &value)
{
  return IsNothing(value) ? 0 : int16_t(value.AsType(varSmallint).AsInt64());
}

int32_t GisVarToInteger(const Variant &value)
{
  return IsNothing(value) ? 0 : value.AsInteger();
}

int64_t GisVarToInt64(const Variant &value)
{
  return IsNothing(value) ? 0 : value.AsInt64();
}

double GisVarToDouble(const Variant &value)
{
  return IsNothing(value) ? 0.0 : value.AsDouble();
}

QString GisVarToString(const Variant &value)
{
  return IsNothing(value) ? QString() : value.AsString();
}

TDateTime GisVarToDateTime(const Variant &value)
{
  // A stored 1.0 gives the same result, so a caller that must tell it from null has to test the
  // value first.
  return IsNothing(value) ? 1.0 : value.AsDateTime();
}

uint8_t GisVarToByte(const Variant &value)
{
  return uint8_t(value.AsType(varByte).AsInt64());
}

uint16_t GisVarToWord(const Variant &value)
{
  return uint16_t(value.AsType(varWord).AsInt64());
}

int8_t GisVarToShortInt(const Variant &value)
{
  // The cut is silent: 200 comes back as -56.
  return int8_t(value.AsInteger());
}

uint32_t GisVarToCardinal(const Variant &value)
{
  // A negative value wraps here: -1 becomes 4294967295.
  return uint32_t(value.AsInt64());
}

int64_t GisVarToInt64Plain(const Variant &value)
{
  return value.AsInt64();
}

bool GisVarToBoolean(const Variant &value)
{
  if (IsNothing(value))
    return false;
  if (value.IsText() || value.IsIntegral() || value.IsFloat() || value.VarType() == varCurrency) {
    const QString text = value.AsString();
    bool result;
    // Tried before the word list, which sees only texts this rejects, such as "Y".
    if (TryStrToBool(text, result))
      return result;
    static const struct { const char *Word; bool Value; } kWords[] = {
        {"Y", true}, {"N", false}, {"T", true}, {"F", false}, {"YES", true}, {"NO", false},
    };
    for (const auto &w : kWords)
      if (SameText(text, QLatin1String(w.Word)))
        return w.Value;
  }
  return value.AsBoolean();
}

int GisVarKind(const Variant &value)
{
  // Signedness outranks width: varShortInt gives 3, varByte 4. No case gives 6.
  switch (value.VarType()) {
  case varEmpty:
  case varNull:
    return 2;
  case varSmallint:
  case varInteger:
  case varShortInt:
    return 3;
  case varByte:
  case varWord:
  case varLongWord:
    return 4;
  case varInt64:
    return 5;
  case varSingle:
  case varDouble:
    return 7;
  case varCurrency:
    return 8;
  case varDate:
    return 9;
  case varBoolean:
    return 10;
  case varString:
    return 11;
  case varOleStr:
  case varUString:
  case varOleStrByRef:
    return 12;
  default:
    return 1;
  }
}

bool GisVarIsString(const Variant &value)
{
  return value.IsText();
}

QString GisVarAsString(const Variant &value)
{
  return value.AsType(varUString).AsString();
}

bool GisVarSame(const Variant &a, const Variant &b)
{
  // Both sides become QString, so the kind of string does not matter; a text against a number
  // takes the variant equality.
  if (a.IsText() && b.IsText())
    return GisVarToString(a) == GisVarToString(b);
  return a == b;
}

void GisVarSetNull(Variant &value)
{
  value = Variant::Null();
}

void GisBufferToVarArray(Variant &array, const void *buffer, qsizetype count)
{
  // The sign is tested before the cast to size_t below, where -1 would turn into a huge length.
  if (!array.IsByteArray() || count < 0 || count > array.Bytes().size())
    throw EVariantError(QStringLiteral("Invalid variant operation"));
  // A zero count may come with a null buffer, which memcpy must not be given. Bytes past count
  // keep their old content.
  if (count > 0)
    std::memcpy(array.Bytes().data(), buffer, size_t(count));
}
