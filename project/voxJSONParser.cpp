/*
 * Turns a UTF-16 text into a tree of JSON values in one forward pass, or gives nullptr at the
 * first thing the grammar refuses. The parser's position is its only changing state: each parse
 * step starts at its first character and leaves the position just behind what it took, so the next
 * step can go on from there. Objects and arrays call back into the value step with a growing
 * depth, which bounds the recursion. Failure travels up as nullptr or false, and the partly built
 * tree is freed on the way by its unique_ptr owners.
 */
#include "project/voxJSONParser.h"

namespace {

// Recursive descent over the UTF-16 code units. Every read checks the end first, so truncated
// texts and lone escapes end in a failure, never a read past the text.
class JSONParser
{
public:
  // Keeps bare pointers into the view, so the characters must outlive the parser; the finished
  // tree holds its own copies.
  explicit JSONParser(QStringView text) : FPos(text.utf16()), FEnd(text.utf16() + text.size()) {}

  std::unique_ptr<TJSONValue> ParseDocument()
  {
    SkipWhiteSpace();
    std::unique_ptr<TJSONValue> value = ParseValue(0);
    if (!value)
      return nullptr;
    SkipWhiteSpace();
    // Rejects leftovers: in "1 2" the value 1 parses, then the position stands on 2 and not at the
    // end.
    if (FPos != FEnd)
      return nullptr;
    return value;
  }

private:
  static bool IsWhiteSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
  static bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

  void SkipWhiteSpace()
  {
    while (FPos != FEnd && IsWhiteSpace(*FPos))
      ++FPos;
  }

  bool Consume(char16_t c)
  {
    if (FPos == FEnd || *FPos != c)
      return false;
    ++FPos;
    return true;
  }

  bool ConsumeWord(const char16_t *word, qsizetype length)
  {
    // Compares the remaining length first, so the loop cannot index past the end; a mismatch
    // leaves the position where it was.
    if (FEnd - FPos < length)
      return false;
    for (qsizetype i = 0; i < length; ++i)
      if (FPos[i] != word[i])
        return false;
    FPos += length;
    return true;
  }

  // Expects white space to be skipped already. depth counts the containers open around the value:
  // a top-level array runs at 1, so 512 nested ones pass and the 513th is refused.
  std::unique_ptr<TJSONValue> ParseValue(int depth)
  {
    if (FPos == FEnd)
      return nullptr;
    switch (*FPos) {
    case u'{': return ParseObject(depth + 1);
    case u'[': return ParseArray(depth + 1);
    case u'"': {
      QString text;
      if (!ParseString(text))
        return nullptr;
      return std::make_unique<TJSONString>(std::move(text));
    }
    case u't': return ConsumeWord(u"true", 4) ? std::make_unique<TJSONTrue>() : nullptr;
    case u'f': return ConsumeWord(u"false", 5) ? std::make_unique<TJSONFalse>() : nullptr;
    case u'n': return ConsumeWord(u"null", 4) ? std::make_unique<TJSONNull>() : nullptr;
    default: return ParseNumber();
    }
  }

  std::unique_ptr<TJSONValue> ParseObject(int depth)
  {
    if (depth > kMaxJSONDepth)
      return nullptr;
    ++FPos;  // "{"
    auto object = std::make_unique<TJSONObject>();
    SkipWhiteSpace();
    // An empty object can close here only; after a comma the loop demands a name, so {"a":1,}
    // fails.
    if (Consume(u'}'))
      return object;
    for (;;) {
      SkipWhiteSpace();
      QString name;
      if (FPos == FEnd || *FPos != u'"' || !ParseString(name))
        return nullptr;
      SkipWhiteSpace();
      if (!Consume(u':'))
        return nullptr;
      SkipWhiteSpace();
      std::unique_ptr<TJSONValue> value = ParseValue(depth);
      if (!value)
        return nullptr;
      object->AddPair(std::move(name), std::move(value));
      SkipWhiteSpace();
      if (Consume(u'}'))
        return object;
      if (!Consume(u','))
        return nullptr;
    }
  }

  std::unique_ptr<TJSONValue> ParseArray(int depth)
  {
    if (depth > kMaxJSONDepth)
      return nullptr;
    ++FPos;  // "["
    auto array = std::make_unique<TJSONArray>();
    SkipWhiteSpace();
    if (Consume(u']'))
      return array;
    for (;;) {
      SkipWhiteSpace();
      std::unique_ptr<TJSONValue> value = ParseValue(depth);
      if (!value)
        return nullptr;
      array->Add(std::move(value));
      SkipWhiteSpace();
      if (Consume(u']'))
        return array;
      if (!Consume(u','))
        return nullptr;
    }
  }

  static int HexDigit(char16_t c)
  {
    if (c >= u'0' && c <= u'9')
      return c - u'0';
    if (c >= u'a' && c <= u'f')
      return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
      return c - u'A' + 10;
    return -1;
  }

  // At the opening quote; on success FPos stands behind the closing quote.
  bool ParseString(QString &text)
  {
    ++FPos;
    // Most strings hold no escape: they are copied in one piece.
    const char16_t *start = FPos;
    while (FPos != FEnd && *FPos != u'"' && *FPos != u'\\' && *FPos >= 0x20)
      ++FPos;
    if (FPos == FEnd || *FPos < 0x20)
      return false;
    if (*FPos == u'"') {
      text = QString(reinterpret_cast<const QChar *>(start), FPos - start);
      ++FPos;
      return true;
    }
    // text must arrive empty, because from here on the pieces are appended to it.
    text.reserve(FPos - start + 16);
    text.append(reinterpret_cast<const QChar *>(start), FPos - start);
    while (FPos != FEnd) {
      const char16_t c = *FPos++;
      if (c == u'"')
        return true;
      if (c < 0x20)
        return false;
      if (c != u'\\') {
        text.append(QChar(c));
        continue;
      }
      if (FPos == FEnd)
        return false;
      switch (*FPos++) {
      case u'"': text.append(QLatin1Char('"')); break;
      case u'\\': text.append(QLatin1Char('\\')); break;
      case u'/': text.append(QLatin1Char('/')); break;
      case u'b': text.append(QChar(u'\b')); break;
      case u'f': text.append(QChar(u'\f')); break;
      case u'n': text.append(QChar(u'\n')); break;
      case u'r': text.append(QChar(u'\r')); break;
      case u't': text.append(QChar(u'\t')); break;
      case u'u': {
        if (FEnd - FPos < 4)
          return false;
        int unit = 0;
        for (int i = 0; i < 4; ++i) {
          const int digit = HexDigit(FPos[i]);
          if (digit < 0)
            return false;
          unit = unit * 16 + digit;
        }
        FPos += 4;
        text.append(QChar(char16_t(unit)));
        break;
      }
      default: return false;
      }
    }
    return false;
  }

  std::unique_ptr<TJSONValue> ParseNumber()
  {
    const char16_t *start = FPos;
    Consume(u'-');
    if (FPos == FEnd || !IsDigit(*FPos))
      return nullptr;
    // A leading zero ends the integer part, so "012" yields 0 and the caller then fails on the 12
    // that remains.
    if (*FPos == u'0')
      ++FPos;
    else
      while (FPos != FEnd && IsDigit(*FPos))
        ++FPos;
    if (Consume(u'.')) {
      if (FPos == FEnd || !IsDigit(*FPos))
        return nullptr;
      while (FPos != FEnd && IsDigit(*FPos))
        ++FPos;
    }
    if (FPos != FEnd && (*FPos == u'e' || *FPos == u'E')) {
      ++FPos;
      // At most one sign: in "1e+-5" the plus is taken, the minus is left and fails the digit
      // test.
      if (!Consume(u'+'))
        Consume(u'-');
      if (FPos == FEnd || !IsDigit(*FPos))
        return nullptr;
      while (FPos != FEnd && IsDigit(*FPos))
        ++FPos;
    }
    // Nothing is converted, so a number beyond the range of double, such as 1e999, is kept as its
    // text.
    return std::make_unique<TJSONNumber>(QString(reinterpret_cast<const QChar *>(start), FPos - start));
  }

  const char16_t *FPos;
  const char16_t *const FEnd;
};

} // namespace

std::unique_ptr<TJSONValue> ParseJSONValue(QStringView text)
{
  if (text.size() > kMaxJSONTextLength)
    return nullptr;
  return JSONParser(text).ParseDocument();
}
