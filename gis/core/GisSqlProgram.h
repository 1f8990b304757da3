#pragma once

#include "gis/core/GisSqlTypes.h"

#include <memory>
#include <vector>

class T_LikeParser;

// A compiled token list resolved into a straight-line program. Operator placement (which operator
// applies when, to which operands) depends only on the operator ranks and the kinds of the stacked
// items, never on values, so it is done once here instead of for every evaluated shape: the
// program replays the placement's result, pushing operands and applying operators on a stack of
// pointers to field values, literals and intermediate results. What a placement would find wrong
// (a missing operand, a stray parenthesis, a dangling IS, more than 512 stacked items or
// operators) becomes a failing step at the same point of the replay, and the early False of a
// leading AND is kept as a step too, so results and failures are those of the full placement.
class T_SqlProgram
{
public:
  // The most items, and the most operators, that may be stacked at once.
  static constexpr qsizetype StackLimit = 512;

  T_SqlProgram();
  ~T_SqlProgram();

  void Build(const std::vector<T_SqlItem> &compiled);
  void Clear();

  // Evaluates over the fetched field values (indexed as the compiled names) with the compiled LIKE
  // patterns. False when the evaluation fails; conversions that the values refuse raise.
  bool Run(const Variant *fields, const std::vector<std::unique_ptr<T_LikeParser>> &likes, Variant &result);

private:
  enum TCode : uint8_t {
    codePushField,
    codePushConstant,
    codePushMarker,
    codeUnary,
    codeCompare,
    codeCompareFieldConstant,  // a field's value against a literal, without stacking either
    codeLogical,
    codeArithmetic,
    codeLike,
    codeBetween,
    codeIn,
    codeExitIfFalse,
    codeFail,
    codeResult,
  };
  struct TInstruction
  {
    TCode Code;
    T_SqlOperator Op;
    bool HasLeft;  // arithmetic: the left operand is on the stack (else it is 0)
    int32_t Argument;  // field, constant or pattern index; IN: the count of listed values
    int32_t Constant = 0;  // codeCompareFieldConstant: the literal's index (Argument is the field)
  };
  // Merges each field pushed, a literal pushed and their comparison into one step.
  void FuseComparisons();
  class TPlanner;

  std::vector<TInstruction> FCode;
  std::vector<Variant> FConstants;
  // Evaluation stack: operands point at field values, constants, FResults or, for the Boolean
  // results of comparisons, LIKE and the logical operators, at FTrue and FFalse (no value is built
  // for those).
  std::vector<const Variant *> FStack;
  std::vector<Variant> FResults;
  const Variant FEmpty;
  const Variant FZero;
  const Variant FTrue;
  const Variant FFalse;
};
