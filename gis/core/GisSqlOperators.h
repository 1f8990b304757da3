#pragma once

#include "gis/core/GisSqlTypes.h"

// The value semantics of the attribute-expression operators. Each raises (an Exception) where the
// evaluation must fail: a conversion that the standard variant rules refuse, a division by zero,
// a comparison of values that have no order.
namespace GisSqlOperators {

// "=", "<>", "<", "<=", ">", ">=": Null equals only Null and has no order; a text meeting a value
// of another type is converted to that type first (an empty text, or one that does not convert,
// makes the comparison False); floats are equal within a relative 1e-12; texts compare without
// regard to case.
bool Compare(T_SqlOperator op, const Variant &left, const Variant &right);

// "+" (text concatenation when the left operand is a text), "-", "*", "/" as Doubles, "%" as
// 32-bit integers; Null and Empty count as 0 (or as the empty text).
Variant Arithmetic(T_SqlOperator op, const Variant &left, const Variant &right);

// An operand of AND and OR read as a Boolean (Null and Empty are False).
bool AsBoolean(const Variant &value);

// low <= x <= high by the standard variant order; a text bound is converted to x's type first
// (a failure gives False).
bool Between(const Variant &x, const Variant &low, const Variant &high);

// Whether x equals one of the values, tried in order: a text value is converted to x's type,
// otherwise a text x is converted to the value's type and keeps it; texts compare exactly. A
// failed conversion gives False, and so does a Null x; Null values never match.
bool In(const Variant &x, const Variant *const *values, qsizetype count);

} // namespace GisSqlOperators
