#pragma once

#include "platform/db/FieldTypes.h"
#include "platform/rtl/Variant.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// One named statement parameter of the dbExpress stand-in: its field type, size, scale and value.
// A cleared value is bound as NULL. The type decides how the value is bound (BoundValue).
class TParam
{
public:
  QString Name;
  TFieldType DataType = ftUnknown;
  int32_t Size = 0;
  int32_t NumericScale = 0;
  bool Bound = false;
  Variant Value;  // empty when cleared

  void Clear() { Value = Variant(); }
  // Takes the definition and the value of another parameter (the name stays).
  void Assign(const TParam &ASource);
  // The value as the parameter's type sends it: texts for the text types, bytes for the binary
  // ones (ftOraBlob and ftBlob alike), numbers, booleans and dates converted. EDatabaseError when
  // the value cannot take the type.
  Variant BoundValue() const;
  // Loads bytes as the value of a binary parameter of the given type.
  void LoadFromBytes(const QByteArray &ABytes, TFieldType ABlobType);
};

// The named parameters of a statement, in order. Names match without regard to case.
class TParams
{
public:
  int32_t Count() const { return int32_t(FItems.size()); }
  TParam &operator[](int32_t AIndex) { return FItems.at(std::size_t(AIndex)); }
  const TParam &operator[](int32_t AIndex) const { return FItems.at(std::size_t(AIndex)); }
  void Clear() { FItems.clear(); }
  // nullptr when there is none.
  TParam *FindParam(const QString &AName);
  // EDatabaseError "Parameter 'X' not found" when there is none.
  TParam &ParamByName(const QString &AName);
  // A new parameter, or the one of that name.
  TParam &CreateParam(const QString &AName, TFieldType AType = ftUnknown);
  void ClearValues();

private:
  std::vector<TParam> FItems;
};
