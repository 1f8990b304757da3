#pragma once

#include "platform/rtl/Variant.h"

#include <cstdint>
#include <functional>

class TGIS_Shape;

// Operators of a compiled attribute expression. The ordinals are the ranks that placement compares
// (a higher rank binds tighter); stored expressions depend on them, so neither order nor values
// may change.
enum T_SqlOperator : uint8_t {
  opUNKNOWN,
  opBEG,
  opEND,
  opCLS,
  opOPN,
  opBETWEEN,
  opAND,
  opOR,
  opNOT,
  opEQ,
  opNE,
  opLT,
  opLE,
  opGT,
  opGE,
  opLIKE,
  opUADD,
  opUSUB,
  opADD,
  opSUB,
  opMUL,
  opDIV,
  opMOD,
  opIN,
  opISTmp,
  opISNULL,
  opISNOTNULL,
};

// What a compiled item is. itNumber is never produced: number literals are values.
enum T_SqlItemType : uint8_t { itUnknown, itName, itValue, itNumber, itLike, itOperator };

// One compiled token. Value holds the field index (itName), the literal (itValue), the matcher
// index (itLike) or the operator (itOperator).
struct T_SqlItem
{
  T_SqlItemType ItemType = itUnknown;
  Variant Value;
  int32_t Tag = 0;
};

// Field name and cursor number to a binding number.
using TGIS_SqlQueryBindFun = std::function<int32_t(const QString &field, int32_t cursor)>;
// Shape, binding number and cursor number to the attribute value.
using TGIS_SqlQueryFieldBindFun = std::function<Variant(TGIS_Shape *shape, int32_t binding, int32_t cursor)>;
// Shape (nullptr when there is none) and field name to the attribute value.
using TGIS_SqlQueryFieldFun = std::function<Variant(TGIS_Shape *shape, const QString &field)>;
