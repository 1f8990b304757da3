/*
 * Holds statement parameters and converts their values to the kind their field type calls for.
 * Conversion happens in BoundValue, not when a value is set, so type and value may be assigned in
 * either order and a mismatch shows up only at binding.
 */
#include "platform/db/SqlParams.h"

#include "platform/db/Connection.h"

#include <algorithm>
#include <climits>

namespace {

// Being noreturn, it lets BoundValue end in a handler without a return value.
[[noreturn]] void RaiseParamTypeError(const TParam &param, const QString &reason)
{
  throw EDatabaseError(QStringLiteral("Parameter '%1' cannot take the value: %2").arg(param.Name, reason));
}

Variant ConvertedParamValue(const TParam &param)
{
  const Variant &value = param.Value;
  switch (param.DataType) {
  case ftString:
  case ftFixedChar:
  case ftWideString:
  case ftFixedWideChar:
  case ftMemo:
  case ftWideMemo:
  case ftFmtMemo:
  case ftOraClob:
  case ftGuid:
    // Bytes are read as UTF-8 here, and the binary types below encode text as UTF-8 in turn.
    return value.IsByteArray() ? Variant(QString::fromUtf8(value.Bytes())) : Variant(value.AsString());
  case ftSmallint:
  case ftInteger:
  case ftWord:
  case ftAutoInc:
  case ftLargeint:
    return Variant(value.AsInt64());
  case ftFloat:
  case ftCurrency:
  case ftBCD:
  case ftFMTBcd:
    return Variant(value.AsDouble());
  case ftBoolean:
    return Variant(value.AsBoolean());
  case ftDate:
  case ftTime:
  case ftDateTime:
  case ftTimeStamp:
    return Variant::FromDate(value.AsDateTime());
  case ftBlob:
  case ftOraBlob:
  case ftBytes:
  case ftVarBytes:
  case ftGraphic:
  case ftTypedBinary:
    return value.IsByteArray() ? value : Variant::FromBytes(value.AsString().toUtf8());
  // Types not listed, ftUnknown among them, send the value unconverted. Parameters created without
  // a type take this way.
  default:
    return value;
  }
}

} // namespace

void TParam::Assign(const TParam &ASource)
{
  DataType = ASource.DataType;
  Size = ASource.Size;
  NumericScale = ASource.NumericScale;
  Bound = ASource.Bound;
  Value = ASource.Value;
}

Variant TParam::BoundValue() const
{
  // Tested before the type, so a cleared value becomes NULL for every type instead of being
  // converted to a number or a text.
  if (Value.IsEmpty() || Value.IsNull())
    return Variant::Null();
  try {
    return ConvertedParamValue(*this);
  } catch (const EDatabaseError &) {
    throw;
  } catch (const Exception &error) {
    RaiseParamTypeError(*this, error.Message());
  }
}

void TParam::LoadFromBytes(const QByteArray &ABytes, TFieldType ABlobType)
{
  DataType = ABlobType;
  // Only the recorded size is capped at INT32_MAX; the value keeps all bytes.
  Size = int32_t(std::min<qsizetype>(ABytes.size(), INT32_MAX));
  Value = Variant::FromBytes(ABytes);
  Bound = true;
}

TParam *TParams::FindParam(const QString &AName)
{
  for (TParam &param : FItems)
    if (param.Name.compare(AName, Qt::CaseInsensitive) == 0)
      return &param;
  return nullptr;
}

TParam &TParams::ParamByName(const QString &AName)
{
  if (TParam *param = FindParam(AName))
    return *param;
  throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(AName));
}

TParam &TParams::CreateParam(const QString &AName, TFieldType AType)
{
  // An existing parameter keeps its type and AType is ignored, so ":id" and ":ID" share one entry.
  if (TParam *param = FindParam(AName))
    return *param;
  // Growing the vector may move its items, so references and pointers obtained earlier must not be
  // used after a parameter is added.
  FItems.push_back(TParam());
  FItems.back().Name = AName;
  FItems.back().DataType = AType;
  return FItems.back();
}

void TParams::ClearValues()
{
  for (TParam &param : FItems)
    param.Clear();
}
