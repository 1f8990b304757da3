/*
 * Scans the expression text once into a flat item list, lets T_SqlProgram turn that list into
 * steps, and then evaluates those steps for one shape after another. Each scanner takes one token
 * at queryPos and appends items in text order; operator rank and parentheses are left to the
 * program. Two flags carry context between tokens: wasOperator tells whether a sign is unary,
 * wasLike whether the next string is a pattern. Prepare must come before Parse, which overwrites
 * fieldValues and the program's own buffers, so one parser serves one evaluation at a time.
 */
#include "gis/core/GisSqlParser.h"

#include "gis/core/GisTokenizer.h"
#include "gis/core/GisSqlLike.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"

namespace {

inline bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
inline bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Letters, digits and the characters that may continue a name.
inline bool IsNameChar(char16_t c)
{
  // These extra characters can continue a name but, apart from those from 128 on, not begin one: a
  // leading "$" starts a date function and a leading "." a number. With "." allowed inside,
  // table.field is a single name.
  return IsAsciiLetter(c) || IsDigit(c) || c == u'_' || c == u'#' || c == u'$' || c == u'.' || c == u'@' || c >= 128;
}

struct TKeyword
{
  const char *Word;
  T_SqlOperator Op;
};

// Keywords that compile to a plain operator.
const TKeyword kOperatorKeywords[] = {
    {"AND", opAND}, {"OR", opOR}, {"BETWEEN", opBETWEEN}, {"IN", opIN}, {"IS", opISTmp},
};

// The date functions: how many integer arguments each takes at most, and their defaults.
struct TDateFunction
{
  const char *Name;
  int MaxArguments;
  int Defaults[7];
};

// The order matters: ScanDateFunction recognizes date and time by their place, entries 0 and 1,
// and handles the remaining entry as datetime.
const TDateFunction kDateFunctions[] = {
    {"date", 3, {0, 1, 1}},
    {"time", 4, {0, 0, 0, 0}},
    {"datetime", 7, {0, 1, 1, 0, 0, 0, 0}},
};

// A date with a time of day: before 1899-12-30 the fraction still runs forward from midnight.
TDateTime WithTime(TDateTime date, TDateTime time)
{
  // Day -1 is 1899-12-29, and 06:00 on it is -1 - 0.25 = -1.25; adding the fraction instead would
  // give -0.75, which is another time of day.
  return date >= 0 ? date + time : date - time;
}

} // namespace

// Constructor and destructor are defined here because the header only declares T_LikeParser, and
// destroying the unique_ptr elements of likeList needs the complete type.
T_SqlParser::T_SqlParser() = default;

T_SqlParser::~T_SqlParser() = default;

// Items and program steps refer to fields and patterns by index, so the lists and the program are
// emptied together.
void T_SqlParser::Clear()
{
  compiledList.clear();
  fieldNames.clear();
  fieldBindings.clear();
  fieldValues.clear();
  likeList.clear();
  program.Clear();
}

int32_t T_SqlParser::Prepare(const QString &text)
{
  Clear();
  queryText = text;
  queryPos = 0;
  wasLike = false;
  wasOperator = true;
  int32_t result = -1;
  if (!queryText.isEmpty()) {
    // opBEG is the bottom of the list: DeleteLast never removes it, and the planner stops applying
    // operators when it reaches it.
    AddOperator(opBEG);
    while (queryPos < queryText.size()) {
      // Kept because a scanner may already have moved queryPos when it fails. For "a ; b" the ";"
      // has index 2, so the result is 3.
      const qsizetype start = queryPos;
      if (!ScanToken()) {
        result = int32_t(start + 1);
        break;
      }
    }
  }
  // Sized only now, when the scan has found all distinct names; -1 marks a field whose binding has
  // not been asked for.
  fieldBindings.assign(size_t(fieldNames.size()), -1);
  fieldValues.assign(size_t(fieldNames.size()), Variant());
  // Runs after a failed scan as well, over the items before the bad token. An empty text leaves an
  // empty list, whose program fails at once when run.
  program.Build(compiledList);
  return result;
}

void T_SqlParser::RePrepare()
{
  std::fill(fieldBindings.begin(), fieldBindings.end(), -1);
}

// The first character alone picks the scanner. The caller guarantees that queryPos lies inside the
// text.
bool T_SqlParser::ScanToken()
{
  const char16_t c = queryText[queryPos].unicode();
  // A space leaves both flags alone, so "- 5" and "-5" compile alike.
  if (c == u' ') {
    ++queryPos;
    return true;
  }
  if (c == u'"' || c == u'[' || IsAsciiLetter(c) || c >= 128)
    return ScanName();
  if (c == u'$')
    return ScanDateFunction();
  if (c == u'.' || IsDigit(c))
    return ScanNumber();
  if (c == u'\'')
    return ScanString();
  switch (c) {
  case u'%':
  case u'*':
  case u'+':
  case u'-':
  case u'/':
  case u'<':
  case u'=':
  case u'>':
    return ScanOperator();
  case u'(':
    ++queryPos;
    AddOperator(opOPN);
    wasOperator = true;
    return true;
  case u')':
    ++queryPos;
    AddOperator(opCLS);
    // A closed parenthesis counts as an operand, so the minus in "(a) - 1" subtracts.
    wasOperator = false;
    return true;
  case u',':
    // Commas only separate operands; an operand follows, so a sign after one is unary.
    ++queryPos;
    wasOperator = true;
    return true;
  default:
    // A tab, a line break or any other character.
    return false;
  }
}

bool T_SqlParser::ScanName()
{
  // Assumes an operand; the keywords that need an operand after them set the flag back to true.
  wasOperator = false;
  const QChar c = queryText[queryPos];
  if (c == QLatin1Char('"'))
    return ScanQuotedName(QLatin1Char('"'));
  if (c == QLatin1Char('['))
    return ScanQuotedName(QLatin1Char(']'));
  return ScanKeywordOrName();
}

// A quoted name is always a field name, never a keyword.
bool T_SqlParser::ScanQuotedName(QChar closing)
{
  // The name ends at the first closing mark and so cannot contain one. An unclosed or empty name
  // fails.
  const qsizetype end = queryText.indexOf(closing, queryPos + 1);
  if (end < 0 || end == queryPos + 1)
    return false;
  AddField(queryText.mid(queryPos + 1, end - queryPos - 1));
  queryPos = end + 1;
  return true;
}

bool T_SqlParser::ScanKeywordOrName()
{
  // ScanToken has already accepted the first character, so only the following ones are tested.
  const qsizetype start = queryPos++;
  while (queryPos < queryText.size() && IsNameChar(queryText[queryPos].unicode()))
    ++queryPos;
  const QString word = queryText.mid(start, queryPos - start);

  for (const TKeyword &keyword : kOperatorKeywords) {
    if (SameText(word, QLatin1String(keyword.Word))) {
      AddOperator(keyword.Op);
      wasOperator = true;  // an operand follows: a sign after the keyword is unary
      return true;
    }
  }
  if (SameText(word, QLatin1String("NOT"))) {
    if (LastOperator() == opNOT)
      DeleteLast();  // double negation cancels
    else
      AddOperator(opNOT);
    wasOperator = true;
  } else if (SameText(word, QLatin1String("LIKE"))) {
    AddOperator(opLIKE);
    wasLike = true;
    wasOperator = true;
  } else if (SameText(word, QLatin1String("TRUE"))) {
    Add(itValue, Variant(true));
  } else if (SameText(word, QLatin1String("FALSE"))) {
    Add(itValue, Variant(false));
  } else if (SameText(word, QLatin1String("NULL"))) {
    // "x IS NOT NULL" has left IS and NOT at the end of the list; both give way to the single
    // opISNOTNULL that follows x. An IS that no NULL resolves stays in the list and makes the
    // program fail.
    if (LastOperator() == opNOT && LastOperator(1) == opISTmp) {
      DeleteLast();
      DeleteLast();
      AddOperator(opISNOTNULL);
    } else if (LastOperator() == opISTmp) {
      DeleteLast();
      AddOperator(opISNULL);
    } else {
      Add(itValue, Variant::Null());
    }
  } else {
    AddField(word);
  }
  return true;
}

// Collects the longest run of digits, "." and exponent letters and leaves its validity to the
// conversion. An integer beyond 64 bits is refused there and so stops the compiling.
bool T_SqlParser::ScanNumber()
{
  const qsizetype start = queryPos;
  bool isFloat = false;
  while (queryPos < queryText.size()) {
    const char16_t c = queryText[queryPos].unicode();
    if (c == u'.' || c == u'E' || c == u'e')
      isFloat = true;
    else if (!IsDigit(c))
      break;
    ++queryPos;
  }
  const QString text = queryText.mid(start, queryPos - start);
  wasOperator = false;
  // The literal holds nothing but ".", digits and exponent letters: "." is its only possible
  // decimal separator, whatever the locale.
  if (isFloat) {
    double value;
    if (!TryStrToFloat(text, value))
      return false;
    Add(itValue, Variant(value));
  } else {
    int64_t value;
    if (!TryStrToInt64(text, value))
      return false;
    Add(itValue, Variant(value));
  }
  return true;
}

// A doubled quote stands for one quote: 'it''s' is gathered as "it", then a quote, then "s".
// queryPos moves only once the closing quote is found.
bool T_SqlParser::ScanString()
{
  QString text;
  qsizetype i = queryPos + 1;
  for (;;) {
    const qsizetype quote = queryText.indexOf(QLatin1Char('\''), i);
    if (quote < 0)
      return false;
    text += QStringView(queryText).mid(i, quote - i);
    if (quote + 1 < queryText.size() && queryText[quote + 1] == QLatin1Char('\'')) {
      text += QLatin1Char('\'');
      i = quote + 2;
      continue;
    }
    queryPos = quote + 1;
    break;
  }
  // After LIKE the text is compiled into a matcher once, and the item carries only its index in
  // likeList, which the program later uses to find it.
  if (wasLike) {
    likeList.push_back(std::make_unique<T_LikeParser>(text));
    Add(itLike, Variant(int32_t(likeList.size() - 1)));
  } else {
    Add(itValue, Variant(text));
  }
  wasLike = false;
  wasOperator = false;
  return true;
}

bool T_SqlParser::ScanOperator()
{
  const char16_t c = queryText[queryPos++].unicode();
  char16_t next = 0;
  // Only "<" and ">" look one character ahead, for "<>", "<=" and ">="; the pair ">>" is taken as
  // well but refused below.
  if ((c == u'<' || c == u'>') && queryPos < queryText.size()) {
    const char16_t following = queryText[queryPos].unicode();
    if (following == u'=' || following == u'>') {
      next = following;
      ++queryPos;
    }
  }
  // Read before the flag is set for the operand that must follow this operator.
  const bool unary = wasOperator;
  wasOperator = true;
  switch (c) {
  case u'=': AddOperator(opEQ); return true;
  case u'*': AddOperator(opMUL); return true;
  case u'/': AddOperator(opDIV); return true;
  case u'%': AddOperator(opMOD); return true;
  // A unary plus changes nothing and leaves no item.
  case u'+':
    if (!unary)
      AddOperator(opADD);
    return true;
  // In "a - - 5" the first minus becomes opSUB and the second opUSUB; a third one would remove
  // that opUSUB again.
  case u'-':
    if (!unary)
      AddOperator(opSUB);
    else if (LastOperator() == opUSUB)
      DeleteLast();  // two minus signs cancel
    else
      AddOperator(opUSUB);
    return true;
  case u'<':
    AddOperator(next == u'>' ? opNE : (next == u'=' ? opLE : opLT));
    return true;
  default:  // '>'
    if (next == u'>')
      return false;
    AddOperator(next == u'=' ? opGE : opGT);
    return true;
  }
}

// "$date(y, m, d)", "$time(h, n, s, ms)", "$datetime(y, m, d, h, n, s, ms)", "$now", "$today":
// the value is computed here, so "now" and "today" stand for the moment of compiling.
bool T_SqlParser::ScanDateFunction()
{
  const qsizetype start = ++queryPos;
  // The name runs up to a "(" or a space and, unlike the keywords, is compared with regard to
  // case.
  while (queryPos < queryText.size() && queryText[queryPos] != QLatin1Char('(') && queryText[queryPos] != QLatin1Char(' '))
    ++queryPos;
  const QString name = queryText.mid(start, queryPos - start);
  wasOperator = false;
  if (name == QLatin1String("now")) {
    Add(itValue, Variant::FromDate(Now()));
    return true;
  }
  if (name == QLatin1String("today")) {
    Add(itValue, Variant::FromDate(Date()));
    return true;
  }

  const TDateFunction *function = nullptr;
  for (const TDateFunction &f : kDateFunctions)
    if (name == QLatin1String(f.Name))
      function = &f;
  if (!function || queryPos >= queryText.size() || queryText[queryPos] != QLatin1Char('('))
    return false;
  // The arguments end at the first ")", so they cannot contain parentheses themselves.
  const qsizetype close = queryText.indexOf(QLatin1Char(')'), queryPos);
  if (close < 0)
    return false;
  TGIS_Tokenizer tokenizer;
  tokenizer.ExecuteEx(queryText.mid(queryPos + 1, close - queryPos - 1), QLatin1Char(','), QLatin1Char('"'));
  queryPos = close + 1;
  const qsizetype count = tokenizer.Result().Count();
  if (count > function->MaxArguments)
    return false;
  int a[7];
  // Missing arguments keep their defaults: $datetime(2020, 5) becomes 2020, 5, 1, 0, 0, 0, 0,
  // midnight on 1 May 2020. An argument that is no integer fails the token.
  for (int i = 0; i < function->MaxArguments; ++i) {
    a[i] = function->Defaults[i];
    if (i < count && !TryStrToInt(Trim(tokenizer.Result()[i]), a[i]))
      return false;
  }

  TDateTime date = 0;
  TDateTime time = 0;
  if (function == &kDateFunctions[0]) {
    if (!TryEncodeDate(a[0], a[1], a[2], date))
      return false;
  } else if (function == &kDateFunctions[1]) {
    if (!TryEncodeTime(a[0], a[1], a[2], a[3], time))
      return false;
  } else if (!TryEncodeDate(a[0], a[1], a[2], date) || !TryEncodeTime(a[3], a[4], a[5], a[6], time)) {
    return false;
  }
  Add(itValue, Variant::FromDate(WithTime(date, time)));
  return true;
}

void T_SqlParser::Add(T_SqlItemType type, const Variant &value)
{
  compiledList.push_back(T_SqlItem{type, value, 0});
}

// The operator travels as a number in the item's value; LastOperator and the planner cast it back.
void T_SqlParser::AddOperator(T_SqlOperator op)
{
  Add(itOperator, Variant(int32_t(op)));
}

// back counts from the end, 0 being the last item; reaching past the start gives opUNKNOWN.
T_SqlOperator T_SqlParser::LastOperator(qsizetype back) const
{
  if (qsizetype(compiledList.size()) <= back)
    return opUNKNOWN;
  const T_SqlItem &item = compiledList[compiledList.size() - 1 - size_t(back)];
  return item.ItemType == itOperator ? T_SqlOperator(item.Value.AsInt64()) : opUNKNOWN;
}

void T_SqlParser::DeleteLast()
{
  if (compiledList.size() >= 2)
    compiledList.pop_back();
}

// Names that differ only in case share one entry, so "a > 1 AND A < 5" fetches its field once per
// shape and both items carry the same index.
void T_SqlParser::AddField(const QString &name)
{
  qsizetype index = 0;
  while (index < fieldNames.size() && !AnsiSameText(fieldNames[index], name))
    ++index;
  if (index == fieldNames.size())
    fieldNames.append(name);
  Add(itName, Variant(int32_t(index)));
}

bool T_SqlParser::Parse(TGIS_Shape *shape, int32_t cursor, Variant &result,
                        const TGIS_SqlQueryFieldBindFun *fieldBindFun, const TGIS_SqlQueryBindFun *bindFun,
                        const TGIS_SqlQueryFieldFun *fieldFun)
{
  result = Variant();
  const bool byName = fieldFun && *fieldFun;
  const bool byBinding = fieldBindFun && *fieldBindFun;
  const bool canBind = bindFun && *bindFun;
  try {
    // All fields are fetched before the program runs, including those an early exit would never
    // read. fieldFun, when given, takes precedence over the bindings.
    for (qsizetype i = 0; i < fieldNames.size(); ++i) {
      Variant &value = fieldValues[size_t(i)];
      if (byName) {
        value = (*fieldFun)(shape, fieldNames[i]);
      } else {
        int32_t &binding = fieldBindings[size_t(i)];
        // A binding is asked for once and reused for later shapes until RePrepare; a negative
        // answer is not kept and is asked for again next time.
        if (binding < 0 && canBind)
          binding = (*bindFun)(fieldNames[i], cursor);
        // Without either value callback each field reads as Null, not Empty, so the evaluation
        // still goes on.
        value = byBinding ? (*fieldBindFun)(shape, binding, cursor) : Variant::Null();
      }
      // A field the caller does not know makes the whole expression Empty.
      if (value.IsEmpty())
        return true;
    }
    return program.Run(fieldValues.data(), likeList, result);
  } catch (const std::exception &) {
    result = Variant();
    return false;
  }
}
