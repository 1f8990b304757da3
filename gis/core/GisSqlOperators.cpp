/*
 * Applies the operators of an attribute expression to Variant operands, one call per step of
 * T_SqlProgram::Run. A comparison first reduces its two operands to a TOrder, which Holds then
 * tests against the operator, so texts, floats and other types differ only in how their order is
 * found. TryConvert turns a refused text conversion into a plain False, whereas an exception
 * raised elsewhere here ends the evaluation in T_SqlParser::Parse. No state is kept between calls.
 */
#include "gis/core/GisSqlOperators.h"

#include "gis/core/GisVariant.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>

namespace {

enum TOrder { orderLess, orderEqual, orderGreater, orderNone };

TOrder OrderOf(TVariantRelationship relation)
{
  switch (relation) {
  case vrLessThan: return orderLess;
  case vrEqual: return orderEqual;
  case vrGreaterThan: return orderGreater;
  default: return orderNone;
  }
}

// Doubles within max(1e-12 x the smaller magnitude, 1e-12) of each other are equal.
TOrder OrderOfFloats(double x, double y)
{
  // NaN has no order, so "<>" holds for it and the other five comparisons do not.
  if (std::isnan(x) || std::isnan(y))
    return orderNone;
  // Around 1e6 the tolerance is 1e-6, so 1000000 and 1000000.0000005 count as equal; around zero
  // the fixed 1e-12 takes over, because the relative part shrinks to nothing there.
  const double tolerance = std::max(1e-12 * std::min(std::abs(x), std::abs(y)), 1e-12);
  if (std::abs(x - y) <= tolerance)
    return orderEqual;
  return x < y ? orderLess : orderGreater;
}

// Without regard to case, by the user's locale rules; the texts are read in place.
TOrder OrderOfTexts(const QString &x, const QString &y)
{
  const int c = AnsiCompareText(x, y);
  return c < 0 ? orderLess : (c > 0 ? orderGreater : orderEqual);
}

bool IsOrderedByVariant(const Variant &value)
{
  const TVarType type = value.VarType();
  return value.IsIntegral() || type == varCurrency || type == varDate || type == varBoolean;
}

// orderNone satisfies opNE alone; an operator that is no comparison raises.
bool Holds(T_SqlOperator op, TOrder order)
{
  switch (op) {
  case opEQ: return order == orderEqual;
  case opNE: return order != orderEqual;
  case opLT: return order == orderLess;
  case opLE: return order == orderLess || order == orderEqual;
  case opGT: return order == orderGreater;
  case opGE: return order == orderGreater || order == orderEqual;
  default: throw Exception(QStringLiteral("Invalid comparison operator"));
  }
}

// The value as the given type; false when the standard conversion refuses it.
bool TryConvert(const Variant &value, TVarType type, Variant &converted)
{
  try {
    // The assignment happens only after AsType has succeeded, so a refused conversion leaves
    // converted as it was.
    converted = value.AsType(type);
    return true;
  } catch (const Exception &) {
    return false;
  }
}

[[noreturn]] void RaiseDivisionByZero()
{
  throw Exception(QStringLiteral("Division by zero"));
}

} // namespace

namespace GisSqlOperators {

bool Compare(T_SqlOperator op, const Variant &left, const Variant &right)
{
  // Two floats, or two integers that fit 64 signed bits, the usual operands, go as the rules
  // below would take them, without their checks and conversions.
  if (left.IsFloat() && right.IsFloat())
    return Holds(op, OrderOfFloats(left.AsDouble(), right.AsDouble()));
  // Unsigned 64-bit values stay out of this path because those above 2^63 - 1 do not fit an
  // int64_t.
  if (left.IsIntegral() && right.IsIntegral() && left.VarType() != varUInt64 && right.VarType() != varUInt64) {
    const int64_t x = left.AsInt64();
    const int64_t y = right.AsInt64();
    return Holds(op, x < y ? orderLess : (x > y ? orderGreater : orderEqual));
  }

  // Null = Null and Null <> 5 are True; an ordering such as Null <= Null is False.
  if (left.IsNull() || right.IsNull()) {
    const bool both = left.IsNull() && right.IsNull();
    if (op == opEQ)
      return both;
    if (op == opNE)
      return !both;
    return false;
  }

  const Variant *l = &left;
  const Variant *r = &right;
  Variant converted;
  // Exactly one side is a text here. Its converted copy takes the place of the same side, so '5' <
  // 7 still compares 5 with 7 and not the reverse. The two early exits give False for every
  // operator, "<>" included.
  if (left.IsText() != right.IsText()) {
    const Variant &text = left.IsText() ? left : right;
    const Variant &other = left.IsText() ? right : left;
    if (text.Text().isEmpty())
      return false;
    if (!TryConvert(text, other.VarType(), converted))
      return false;
    if (left.IsText())
      l = &converted;
    else
      r = &converted;
  }

  TOrder order;
  if (l->IsFloat())
    order = OrderOfFloats(l->AsDouble(), r->AsDouble());
  else if (l->IsText())
    order = OrderOfTexts(l->Text(), r->Text());  // both are texts: a mixed pair was converted above
  else if (IsOrderedByVariant(*l))
    order = OrderOf(VarCompareValue(*l, *r));
  else
    throw Exception(QStringLiteral("Values of type %1 cannot be compared").arg(VarTypeName(l->VarType())));
  return Holds(op, order);
}

Variant Arithmetic(T_SqlOperator op, const Variant &left, const Variant &right)
{
  switch (op) {
  case opADD:
    // Only the left operand decides: a text there concatenates, while a text on the right of a
    // number is read as a Double.
    if (left.IsText())
      return Variant(left.AsString() + GisVarToString(right));
    return Variant(GisVarToDouble(left) + GisVarToDouble(right));
  case opSUB:
    return Variant(GisVarToDouble(left) - GisVarToDouble(right));
  case opMUL:
    return Variant(GisVarToDouble(left) * GisVarToDouble(right));
  case opDIV: {
    const double divisor = GisVarToDouble(right);
    if (divisor == 0)
      RaiseDivisionByZero();
    return Variant(GisVarToDouble(left) / divisor);
  }
  case opMOD: {
    // The remainder takes the sign of the dividend: -7 % 3 is -1.
    const int32_t dividend = GisVarToInteger(left);
    const int32_t divisor = GisVarToInteger(right);
    if (divisor == 0)
      RaiseDivisionByZero();
    // The one quotient that does not fit (INT_MIN / -1) leaves no remainder.
    if (divisor == -1)
      return Variant(int32_t(0));
    return Variant(int32_t(dividend % divisor));
  }
  default:
    throw Exception(QStringLiteral("Invalid arithmetic operator"));
  }
}

// Operands of AND and OR are mostly the Booleans of comparisons: those need no conversion.
bool AsBoolean(const Variant &value)
{
  return value.VarType() == varBoolean ? value.AsBoolean() : GisVarToBoolean(value);
}

bool Between(const Variant &x, const Variant &low, const Variant &high)
{
  Variant lowConverted;
  Variant highConverted;
  const Variant *lo = &low;
  const Variant *hi = &high;
  // Only the bounds are converted, never x, so both end up compared in x's own type.
  if (low.IsText()) {
    if (!TryConvert(low, x.VarType(), lowConverted))
      return false;
    lo = &lowConverted;
  }
  if (high.IsText()) {
    if (!TryConvert(high, x.VarType(), highConverted))
      return false;
    hi = &highConverted;
  }
  // The second call has x on the left, so "less" means x lies under the upper bound. A relation
  // without order fails either test and gives False.
  const TVariantRelationship below = VarCompareValue(*lo, x);
  const TVariantRelationship above = VarCompareValue(x, *hi);
  return (below == vrLessThan || below == vrEqual) && (above == vrLessThan || above == vrEqual);
}

bool In(const Variant &x, const Variant *const *values, qsizetype count)
{
  if (x.IsNull())
    return false;
  // A copy, because a text x may change its type on the way through the list.
  Variant subject = x;
  Variant converted;
  for (qsizetype i = 0; i < count; ++i) {
    const Variant &value = *values[i];
    if (value.IsNull())
      continue;
    const Variant *candidate = &value;
    if (value.IsText()) {
      // The refusal ends the whole test, even if a later value would have matched.
      if (!TryConvert(value, subject.VarType(), converted))
        return false;
      candidate = &converted;
    } else if (subject.IsText()) {
      if (!TryConvert(subject, value.VarType(), converted))
        return false;
      // From here on the subject keeps the new type: for '5' IN (5, '7') it becomes the integer 5,
      // and '7' is then converted to an integer too.
      subject = converted;
    }
    if (GisVarSame(subject, *candidate))
      return true;
  }
  return false;
}

} // namespace GisSqlOperators
