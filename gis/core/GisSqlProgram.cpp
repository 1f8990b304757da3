/*
 * Turns the compiled item list into a straight sequence of steps once, and then runs those steps
 * for each shape without looking at operator rank again. Build lets TPlanner place the operators
 * over mere item kinds, merges common comparisons, and sizes the run-time stack from the greatest
 * depth the planner saw. Run keeps pointers on that stack: to the caller's fields, the constants,
 * the result slots or the shared True and False. Build must precede Run, and because the stack and
 * the slots are members, a program can evaluate only one shape at a time.
 */
#include "gis/core/GisSqlProgram.h"

#include "gis/core/GisVariant.h"
#include "gis/core/GisSqlLike.h"
#include "gis/core/GisSqlOperators.h"

#include <algorithm>

// Runs the operator placement over item kinds instead of values and writes down what it does.
class T_SqlProgram::TPlanner
{
public:
  explicit TPlanner(T_SqlProgram &program) : P(program) {}

  void Replay(const std::vector<T_SqlItem> &compiled)
  {
    for (const T_SqlItem &item : compiled) {
      // A failure is already the last step of the program; nothing planned after it could be
      // reached.
      if (FDone)
        return;
      switch (item.ItemType) {
      case itName:
        PushItem({itName, 0}, {codePushField, opUNKNOWN, false, int32_t(item.Value.AsInt64())});
        break;
      case itLike:
        // As an operand a pattern item stands for its index.
        PushItem({itLike, int32_t(item.Value.AsInt64())},
                 {codePushConstant, opUNKNOWN, false, Constant(item.Value)});
        break;
      case itOperator:
        Operator(T_SqlOperator(item.Value.AsInt64()));
        break;
      default:
        PushItem({itValue, 0}, {codePushConstant, opUNKNOWN, false, Constant(item.Value)});
        break;
      }
    }
    if (FDone)
      return;
    // Applies all operators still pending, down to opBEG.
    Place(opEND);
    if (FDone)
      return;
    // The result is the topmost item; an expression without any item fails.
    if (FItems.empty())
      Fail();
    else
      Emit({codeResult, opUNKNOWN, false, 0});
  }

  qsizetype MaxDepth() const { return FMaxDepth; }

private:
  struct TSymbol
  {
    T_SqlItemType Kind;
    int32_t Pattern;  // itLike: the pattern index
  };

  void Emit(const TInstruction &instruction) { P.FCode.push_back(instruction); }

  // Each constant gets its own slot, and steps refer to it by index, which stays valid while the
  // vector grows.
  int32_t Constant(const Variant &value)
  {
    P.FConstants.push_back(value);
    return int32_t(P.FConstants.size() - 1);
  }

  // The steps emitted before the failure remain and still run, so an early exit among them can end
  // the evaluation before codeFail is reached.
  void Fail()
  {
    Emit({codeFail, opUNKNOWN, false, 0});
    FDone = true;
  }

  // FItems mirrors the stack of Run: what is pushed or popped here must match exactly what the
  // emitted step does there, or depth and operand positions drift apart. The greatest size seen
  // becomes the size of the run-time buffers.
  bool PushItem(const TSymbol &symbol, const TInstruction &instruction)
  {
    if (FItems.size() >= size_t(StackLimit)) {
      Fail();
      return false;
    }
    FItems.push_back(symbol);
    FMaxDepth = std::max(FMaxDepth, qsizetype(FItems.size()));
    Emit(instruction);
    return true;
  }

  // The step that applied an operator has written its result in place already.
  void PushResult() { FItems.push_back({itValue, 0}); }

  // Finding nothing to pop means an operator lacks an operand; that fails the program, and callers
  // stop on false.
  bool PopItem(TSymbol *symbol = nullptr)
  {
    if (FItems.empty()) {
      Fail();
      return false;
    }
    if (symbol)
      *symbol = FItems.back();
    FItems.pop_back();
    return true;
  }

  bool PushOperator(T_SqlOperator op)
  {
    if (FOperators.size() >= size_t(StackLimit)) {
      Fail();
      return false;
    }
    FOperators.push_back(op);
    // IN marks on the item stack where its list of values begins.
    if (op == opIN)
      return PushItem({itOperator, 0}, {codePushMarker, opUNKNOWN, false, 0});
    return true;
  }

  void Operator(T_SqlOperator op)
  {
    // With nothing pending, a value known to be False ends the evaluation at an AND.
    if (op == opAND && FOperators.size() == 1) {
      if (FItems.empty()) {
        Fail();
        return;
      }
      // In "(a > 1) AND b" the closing parenthesis has already applied ">", so a result lies on
      // top and the exit is emitted. In "a > 1 AND b" the ">" is still pending, FOperators holds
      // two entries, and no exit is emitted. A bare field is of kind itName and gets none either.
      if (FItems.back().Kind == itValue)
        Emit({codeExitIfFalse, opUNKNOWN, false, 0});
    }
    Place(op);
  }

  // An operator's rank is its ordinal: operators of at least the incoming rank apply first.
  void Place(T_SqlOperator op)
  {
    if (op == opBEG || op == opOPN) {
      PushOperator(op);
      return;
    }
    // A higher-ranked operator waits on top until its right operand has arrived.
    if (op != opEND && (FOperators.empty() || FOperators.back() < op)) {
      // A ")" finds nothing to close.
      if (op == opCLS)
        Fail();
      else
        PushOperator(op);
      return;
    }
    bool closed = false;
    // Equal ranks apply before the newcomer is pushed, which makes operators group to the left: 10
    // - 4 - 3 is (10 - 4) - 3 = 3.
    while (!FOperators.empty() && (op == opEND || FOperators.back() >= op)) {
      const T_SqlOperator top = FOperators.back();
      FOperators.pop_back();
      if (top == opBEG)
        return;
      if (top == opOPN) {
        closed = true;
        break;
      }
      if (!Apply(top))
        return;
    }
    // Neither parenthesis leaves a step behind; what stood between them remains as items on the
    // stack.
    if (op == opCLS) {
      if (!closed)
        Fail();
      return;
    }
    if (op == opEND) {
      // An unclosed parenthesis stopped the popping.
      if (!FOperators.empty())
        Fail();
      return;
    }
    PushOperator(op);
  }

  // Removes the operands from FItems, emits the step and puts one result item in their place. The
  // right operand lies on top and is popped first.
  bool Apply(T_SqlOperator op)
  {
    TSymbol right;
    switch (op) {
    case opAND:
    case opOR:
      if (!PopItem() || !PopItem())
        return false;
      // An AND directly above a BETWEEN separates its bounds. For "x BETWEEN 1 AND 5" the items 5,
      // 1 and x are popped, both operators are used up, and one step remains.
      if (op == opAND && !FOperators.empty() && FOperators.back() == opBETWEEN) {
        FOperators.pop_back();
        if (!PopItem())
          return false;
        Emit({codeBetween, op, false, 0});
      } else {
        Emit({codeLogical, op, false, 0});
      }
      break;
    case opNOT:
    case opUSUB:
    case opISNULL:
    case opISNOTNULL:
      if (!PopItem())
        return false;
      Emit({codeUnary, op, false, 0});
      break;
    case opEQ:
    case opNE:
    case opLT:
    case opLE:
    case opGT:
    case opGE:
      if (!PopItem() || !PopItem())
        return false;
      Emit({codeCompare, op, false, 0});
      break;
    case opLIKE:
      if (!PopItem(&right))
        return false;
      // The right side must be a pattern compiled from a string literal; a field or computed value
      // has no matcher.
      if (right.Kind != itLike) {
        Fail();
        return false;
      }
      if (!PopItem())
        return false;
      Emit({codeLike, op, false, right.Pattern});
      break;
    case opADD:
    case opSUB:
    case opMUL:
    case opDIV:
    case opMOD: {
      if (!PopItem())
        return false;
      // Without a name or value below the right operand the left one is 0 (so "- 5" after a
      // keyword is 0 - 5).
      const bool hasLeft = !FItems.empty() && (FItems.back().Kind == itName || FItems.back().Kind == itValue);
      if (hasLeft)
        FItems.pop_back();
      Emit({codeArithmetic, op, hasLeft, 0});
      break;
    }
    case opIN: {
      // For "x IN (1, 2, 3)" the loop pops 3, 2 and 1, counts 3 and stops after removing the
      // marker; the pop after it takes x. An empty list gives count 0.
      int32_t count = 0;
      TSymbol item;
      for (;;) {
        if (!PopItem(&item))
          return false;
        if (item.Kind == itOperator)
          break;
        ++count;
      }
      if (!PopItem())
        return false;
      Emit({codeIn, op, false, count});
      break;
    }
    default:
      // opUADD (never compiled), a dangling IS, a BETWEEN without its AND, a stray ")".
      Fail();
      return false;
    }
    PushResult();
    return true;
  }

  T_SqlProgram &P;
  std::vector<TSymbol> FItems;
  std::vector<T_SqlOperator> FOperators;
  qsizetype FMaxDepth = 0;
  bool FDone = false;
};

// FTrue and FFalse are the only objects Run uses for Boolean results, so it can recognize such a
// result by its address.
T_SqlProgram::T_SqlProgram() : FZero(int32_t(0)), FTrue(true), FFalse(false) {}

T_SqlProgram::~T_SqlProgram() = default;

void T_SqlProgram::Clear()
{
  FCode.clear();
  FConstants.clear();
  FStack.clear();
  FResults.clear();
}

void T_SqlProgram::Build(const std::vector<T_SqlItem> &compiled)
{
  Clear();
  TPlanner planner(*this);
  planner.Replay(compiled);
  FuseComparisons();
  // Merging only lowers the depth needed, so the planner's maximum is enough and Run never has to
  // grow the stack.
  FStack.assign(size_t(planner.MaxDepth()), nullptr);
  FResults.assign(size_t(planner.MaxDepth()), Variant());
}

// Replaces "push field, push constant, compare" by one step holding both indexes, so "a > 5" takes
// one step, while "5 < a" keeps its three. No step refers to another by position, so shortening
// the list breaks nothing.
void T_SqlProgram::FuseComparisons()
{
  std::vector<TInstruction> fused;
  fused.reserve(FCode.size());
  for (const TInstruction &step : FCode) {
    const size_t n = fused.size();
    if (step.Code == codeCompare && n >= 2 && fused[n - 2].Code == codePushField &&
        fused[n - 1].Code == codePushConstant) {
      const TInstruction compare{codeCompareFieldConstant, step.Op, false, fused[n - 2].Argument, fused[n - 1].Argument};
      fused.resize(n - 2);
      fused.push_back(compare);
    } else {
      fused.push_back(step);
    }
  }
  FCode = std::move(fused);
}

// depth counts the live items, the topmost being at depth - 1. It is local, so an evaluation ended
// by an exception leaves nothing behind that disturbs the next one.
bool T_SqlProgram::Run(const Variant *fields, const std::vector<std::unique_ptr<T_LikeParser>> &likes, Variant &result)
{
  const Variant **stack = FStack.data();
  qsizetype depth = 0;
  // Writes the result of the operator applied to the items from depth - 1 on.
  auto put = [&](Variant &&value) {
    // The value is finished before the slot is overwritten. In a + b + c the sum a + b lies in the
    // very slot that takes the total, and it has been read by then.
    Variant &slot = FResults[size_t(depth - 1)];
    slot = std::move(value);
    stack[depth - 1] = &slot;
  };
  auto putBoolean = [&](bool value) { stack[depth - 1] = value ? &FTrue : &FFalse; };
  // The Boolean of an operand of AND and OR, at once for the results of the Boolean operators.
  auto asBoolean = [&](const Variant *operand) {
    if (operand == &FTrue || operand == &FFalse)
      return operand == &FTrue;
    return GisSqlOperators::AsBoolean(*operand);
  };
  for (const TInstruction &step : FCode) {
    switch (step.Code) {
    case codePushField:
      stack[depth++] = &fields[step.Argument];
      break;
    case codePushConstant:
      stack[depth++] = &FConstants[size_t(step.Argument)];
      break;
    case codePushMarker:
      stack[depth++] = &FEmpty;
      break;
    case codeUnary: {
      const Variant &operand = *stack[depth - 1];
      switch (step.Op) {
      case opNOT: putBoolean(!GisVarToBoolean(operand)); break;
      case opUSUB: put(Variant(-GisVarToDouble(operand))); break;
      case opISNULL: putBoolean(operand.IsNull()); break;
      default: putBoolean(!operand.IsNull()); break;
      }
      break;
    }
    case codeCompare: {
      // After the decrement the left operand is at depth - 1, where the result goes, and the right
      // one at depth.
      --depth;
      putBoolean(GisSqlOperators::Compare(step.Op, *stack[depth - 1], *stack[depth]));
      break;
    }
    case codeCompareFieldConstant:
      stack[depth++] = &FTrue;  // the slot the comparison's result takes
      putBoolean(GisSqlOperators::Compare(step.Op, fields[step.Argument], FConstants[size_t(step.Constant)]));
      break;
    case codeLogical: {
      --depth;
      // Both sides are converted before they are combined, so a right operand that refuses
      // conversion fails the evaluation even when the left one already decides it.
      const bool left = asBoolean(stack[depth - 1]);
      const bool right = asBoolean(stack[depth]);
      putBoolean(step.Op == opAND ? (left && right) : (left || right));
      break;
    }
    case codeArithmetic:
      if (step.HasLeft) {
        --depth;
        put(GisSqlOperators::Arithmetic(step.Op, *stack[depth - 1], *stack[depth]));
      } else {
        put(GisSqlOperators::Arithmetic(step.Op, FZero, *stack[depth - 1]));
      }
      break;
    case codeLike:
      // Drops the pattern's index item; the matcher itself is found through the step's argument.
      --depth;
      putBoolean(likes[size_t(step.Argument)]->Parse(*stack[depth - 1]));
      break;
    case codeBetween:
      // Leaves x at depth - 1, the lower bound at depth and the upper one at depth + 1.
      depth -= 2;
      putBoolean(GisSqlOperators::Between(*stack[depth - 1], *stack[depth], *stack[depth + 1]));
      break;
    case codeIn: {
      const qsizetype count = step.Argument;
      // Taken before depth changes. With x, the marker, 1 and 2 on the stack, depth is 4 and count
      // 2: the values begin at slot 2, depth drops to 1, and x is at slot 0.
      const Variant *const *values = stack + depth - count;
      depth -= count + 1;  // the values and the marker
      putBoolean(GisSqlOperators::In(*stack[depth - 1], values, count));
      break;
    }
    case codeExitIfFalse: {
      const Variant &top = *stack[depth - 1];
      // Only a Boolean False ends the evaluation here; a number 0 or a Null goes on to the AND
      // itself.
      if (top.VarType() == varBoolean && !top.AsBoolean()) {
        result = Variant(false);
        return true;
      }
      break;
    }
    case codeFail:
      return false;
    case codeResult:
      // Copied out, because the object pointed to may be a result slot or a field value that the
      // next evaluation overwrites.
      result = *stack[depth - 1];
      return true;
    }
  }
  // Reached only when there are no steps, before Build or after Clear, since a built program ends
  // in codeResult or codeFail.
  return false;
}
