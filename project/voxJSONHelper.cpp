/*
 * Writes JSON trees as compact or indented text and edits the pairs of an object by name. Both
 * writers walk the tree recursively and send their output to one TextSink, which also does the
 * escaping. The editing functions find a pair's index, remove the pair if needed and append the
 * new one at the end, so a replaced pair changes its position. Values they return stay owned by
 * the object, and removing the pair ends them. Arguments are checked and texts parsed before
 * anything is removed, which is why an exception leaves the object as it was.
 */
#include "project/voxJSONHelper.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/MemIniFile.h"
#include "project/voxJSONParser.h"

#include <algorithm>
#include <array>
#include <memory>
#include <type_traits>

namespace {

// How a code unit below 128 is written: as itself (0), as a backslash and a letter or itself
// (that character), or as \u and four hexadecimal digits ('u').
constexpr std::array<char, 128> MakeEscapeTable()
{
  std::array<char, 128> table{};
  for (int c = 0; c < 32; ++c)
    table[size_t(c)] = 'u';
  table[8] = 'b';
  table[9] = 't';
  table[10] = 'n';
  table[12] = 'f';
  table[13] = 'r';
  table['"'] = '"';
  table['/'] = '/';
  table['\\'] = '\\';
  for (char c : {',', ':', '[', ']', '{', '}'})
    table[size_t(c)] = 'u';
  return table;
}

constexpr std::array<char, 128> kEscapes = MakeEscapeTable();

const char16_t *Units(const QString &text)
{
  // constData, not utf16: utf16 reallocates a string whose data it does not own (a literal, a
  // null string), for a null string on every call.
  return reinterpret_cast<const char16_t *>(text.constData());
}

char16_t AsciiFolded(char16_t c)
{
  // Only a to z are folded, so letters outside ASCII match only when they are identical.
  return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

// Equal ignoring the case of ASCII letters (the look-ups of hundreds of siblings run through this).
bool SameAsciiText(const char16_t *a, const char16_t *b, qsizetype length)
{
  // Both texts must hold at least length units; IndexOfJSONPair compares the sizes before it calls
  // this.
  for (qsizetype i = 0; i < length; ++i)
    if (a[i] != b[i] && AsciiFolded(a[i]) != AsciiFolded(b[i]))
      return false;
  return true;
}

// The text being written: code units go straight into a buffer that grows geometrically, which
// is several times faster than appending each small piece to a QString.
class TextSink
{
public:
  void Put(char16_t c)
  {
    Reserve(1);
    *FPos++ = c;
  }

  void Put(const char16_t *units, qsizetype count)
  {
    // Space is secured before any unit is stored, because the writes that follow do not check the
    // end of the buffer.
    Reserve(count);
    // Most pieces are a few units long: a plain loop beats a call of memcpy for them.
    if (count <= 16) {
      for (qsizetype i = 0; i < count; ++i)
        FPos[i] = units[i];
    } else {
      std::copy(units, units + count, FPos);
    }
    FPos += count;
  }

  void Put(const QString &text) { Put(Units(text), text.size()); }

  template <size_t N>
  void PutAscii(const char (&text)[N])
  {
    // N counts the literal's terminating zero: "true" has N = 5, and four units are written.
    Reserve(N - 1);
    for (size_t i = 0; i + 1 < N; ++i)
      *FPos++ = char16_t(text[i]);
  }

  void PutLineBreak() { PutAscii("\r\n"); }

  void PutIndent(int level, const QString &indent)
  {
    const char16_t *units = Units(indent);
    const qsizetype size = indent.size();
    // One reservation covers the whole indentation, for example 3 levels of 2 spaces = 6 units, so
    // the loops can write unchecked.
    Reserve(level * size);
    for (int i = 0; i < level; ++i)
      for (qsizetype k = 0; k < size; ++k)
        *FPos++ = units[k];
  }

  void PutEscaped(const QString &text)
  {
    static const char kHex[] = "0123456789ABCDEF";
    const char16_t *const begin = Units(text);
    const char16_t *const end = begin + text.size();
    const char16_t *plain = begin;  // start of the run not written yet
    // Units that need no escape are gathered into a run and copied together. For a/b the slash
    // first flushes "a", then writes \/ and starts a new run at "b", which is flushed after the
    // loop.
    for (const char16_t *p = begin; p != end; ++p) {
      const char16_t c = *p;
      const char kind = c < 128 ? kEscapes[c] : 'u';
      if (kind == 0)
        continue;
      Put(plain, p - plain);
      plain = p + 1;
      if (kind == 'u') {
        const char16_t escaped[6] = {u'\\', u'u', char16_t(kHex[(c >> 12) & 15]), char16_t(kHex[(c >> 8) & 15]),
                                     char16_t(kHex[(c >> 4) & 15]), char16_t(kHex[c & 15])};
        Put(escaped, 6);
      } else {
        const char16_t escaped[2] = {u'\\', char16_t(kind)};
        Put(escaped, 2);
      }
    }
    // Writes what follows the last escape, or the whole text when nothing needed one.
    Put(plain, end - plain);
  }

  void PutQuoted(const QString &text)
  {
    Put(u'"');
    PutEscaped(text);
    Put(u'"');
  }

  QString Take()
  {
    QString text(reinterpret_cast<const QChar *>(FBuffer.get()), FPos - FBuffer.get());
    // The text has been copied, so the buffer can go; clearing both pointers makes the next
    // Reserve start from an empty sink.
    FBuffer.reset();
    FPos = FEnd = nullptr;
    return text;
  }

private:
  void Reserve(qsizetype count)
  {
    if (FEnd - FPos >= count)
      return;
    // The used length must be taken before the buffer is replaced, since FPos points into the old
    // one.
    const qsizetype used = FPos - FBuffer.get();
    // Doubling keeps the number of copies low, while the second term covers a single piece larger
    // than that. With 256 units used and full, adding 6 gives 512, but adding 1000 gives 1256.
    const qsizetype capacity = std::max({qsizetype(FEnd - FBuffer.get()) * 2, used + count, qsizetype(256)});
    auto grown = std::make_unique_for_overwrite<char16_t[]>(size_t(capacity));
    std::copy(FBuffer.get(), FPos, grown.get());
    FBuffer = std::move(grown);
    FPos = FBuffer.get() + used;
    FEnd = FBuffer.get() + capacity;
  }

  std::unique_ptr<char16_t[]> FBuffer;
  char16_t *FPos = nullptr;
  char16_t *FEnd = nullptr;
};

void PutLeafText(TextSink &out, const TJSONValue &value)
{
  // A number is written as its stored text without quotes or escaping. Objects and arrays write
  // nothing here because both writers handle them before they call this function.
  switch (value.Kind()) {
  case TJSONKind::Number: out.Put(static_cast<const TJSONNumber &>(value).Value()); break;
  case TJSONKind::String: out.PutQuoted(static_cast<const TJSONString &>(value).Value()); break;
  case TJSONKind::True: out.PutAscii("true"); break;
  case TJSONKind::False: out.PutAscii("false"); break;
  case TJSONKind::Null: out.PutAscii("null"); break;
  case TJSONKind::Object:
  case TJSONKind::Array: break;
  }
}

void PutCompact(TextSink &out, const TJSONAncestor &node)
{
  // Pairs are sorted out first because the cast to TJSONValue further down is valid only for nodes
  // that are not pairs.
  if (node.IsPair()) {
    const auto &pair = static_cast<const TJSONPair &>(node);
    out.PutQuoted(pair.Name());
    out.Put(u':');
    PutCompact(out, *pair.Value());
    return;
  }
  const auto &value = static_cast<const TJSONValue &>(node);
  if (const TJSONObject *object = value.AsObject()) {
    out.Put(u'{');
    for (qsizetype i = 0; i < object->Count(); ++i) {
      if (i > 0)
        out.Put(u',');
      PutCompact(out, object->Pairs(i));
    }
    out.Put(u'}');
  } else if (const TJSONArray *array = value.AsArray()) {
    out.Put(u'[');
    for (qsizetype i = 0; i < array->Count(); ++i) {
      if (i > 0)
        out.Put(u',');
      PutCompact(out, *array->Items(i));
    }
    out.Put(u']');
  } else {
    PutLeafText(out, value);
  }
}

void PutIndented(TextSink &out, const TJSONAncestor &node, int level, const QString &indent);

// An object's pairs or an array's elements, one level deeper than the brackets.
template <typename Container>
void PutIndentedItems(TextSink &out, const Container &items, char16_t open, char16_t close, int level,
                      const QString &indent)
{
  // The opening bracket is indented here, so the caller must already be at the start of a line. An
  // empty container still takes two lines, one for each bracket.
  out.PutIndent(level, indent);
  out.Put(open);
  for (qsizetype i = 0; i < items.Count(); ++i) {
    if (i > 0)
      out.Put(u',');
    out.PutLineBreak();
    // Pairs gives a reference and Items a pointer, so the choice has to be made at compile time
    // for both instantiations to build.
    if constexpr (std::is_same_v<Container, TJSONObject>)
      PutIndented(out, items.Pairs(i), level + 1, indent);
    else
      PutIndented(out, *items.Items(i), level + 1, indent);
  }
  out.PutLineBreak();
  out.PutIndent(level, indent);
  out.Put(close);
}

void PutIndented(TextSink &out, const TJSONAncestor &node, int level, const QString &indent)
{
  if (node.IsPair()) {
    const auto &pair = static_cast<const TJSONPair &>(node);
    out.PutIndent(level, indent);
    out.PutQuoted(pair.Name());
    out.Put(u':');
    out.PutLineBreak();
    // The value goes one level below its key, which itself is one level below the brace. With a
    // two-space indent, {"a":1} gives the brace, "a": after two spaces, 1 after four, and the
    // closing brace.
    PutIndented(out, *pair.Value(), level + 1, indent);
    return;
  }
  const auto &value = static_cast<const TJSONValue &>(node);
  if (const TJSONObject *object = value.AsObject()) {
    PutIndentedItems(out, *object, u'{', u'}', level, indent);
  } else if (const TJSONArray *array = value.AsArray()) {
    PutIndentedItems(out, *array, u'[', u']', level, indent);
  } else {
    out.PutIndent(level, indent);
    PutLeafText(out, value);
  }
}

std::unique_ptr<TJSONValue> ParseOrRaise(const QString &text)
{
  std::unique_ptr<TJSONValue> value = ParseJSONValue(text);
  if (!value)
    throw Exception(QStringLiteral("Wrong attribute value: ") + text);
  return value;
}

void RaiseMissingName()
{
  throw Exception(QStringLiteral("Missing attribute name!"));
}

// The index of the first pair named exactly so, or -1.
int IndexOfExactJSONPair(const TJSONObject *object, const QString &name)
{
  // Used for deletion, where case matters: with pairs "Name" and "name", asking for "name" gives
  // 1, while IndexOfJSONPair gives 0.
  if (!object)
    return -1;
  for (qsizetype i = 0; i < object->Count(); ++i)
    if (object->Pairs(i).Name() == name)
      return int(i);
  return -1;
}

} // namespace

QString EscapeJSONString(const QString &AText)
{
  TextSink out;
  out.PutEscaped(AText);
  return out.Take();
}

QString JSONToText(const TJSONAncestor *AValue)
{
  TextSink out;
  if (AValue)
    PutCompact(out, *AValue);
  return out.Take();
}

QString JSONToIndentedText(const TJSONAncestor *AValue, int ALevel, const QString &AIndent)
{
  TextSink out;
  if (AValue)
    PutIndented(out, *AValue, ALevel, AIndent);
  return out.Take();
}

int IndexOfJSONPair(const TJSONObject *AObject, const QString &AName)
{
  if (!AObject)
    return -1;
  const qsizetype length = AName.size();
  const char16_t *wanted = Units(AName);
  for (qsizetype i = 0; i < AObject->Count(); ++i) {
    const QString &name = AObject->Pairs(i).Name();
    // The size test rejects most names cheaply and is also what keeps the comparison within both
    // texts. With duplicate names the first pair wins.
    if (name.size() == length && SameAsciiText(Units(name), wanted, length))
      return int(i);
  }
  return -1;
}

TJSONValue *GetJSONPairValue(TJSONObject *AObject, const QString &AName)
{
  const int index = IndexOfJSONPair(AObject, AName);
  return index < 0 ? nullptr : AObject->Pairs(index).Value();
}

QString GetJSONPairText(TJSONObject *AObject, const QString &AName)
{
  // The result is JSON text, so a string comes back with its quotes and escapes, and a stored null
  // gives "null" rather than the empty text of a missing pair.
  return JSONToText(GetJSONPairValue(AObject, AName));
}

void DeleteJSONPair(TJSONObject *AObject, const QString &AName)
{
  // A pair spelled in another letter case stays, even though GetJSONPairValue would find it under
  // this name.
  const int index = IndexOfExactJSONPair(AObject, AName);
  if (index >= 0)
    AObject->RemovePair(index);
}

void RemoveJSONPair(TJSONObject *AObject, const QString &AName)
{
  DeleteJSONPair(AObject, AName);
}

TJSONValue *SetJSONPairValue(TJSONObject *AObject, const QString &AName, const QString &AValueJSON)
{
  if (AName.isEmpty())
    RaiseMissingName();
  // Parsing comes before the removal so that a bad text cannot cost the old value. It also comes
  // before the null test, so a bad text raises even without an object.
  std::unique_ptr<TJSONValue> value = ParseOrRaise(AValueJSON);
  if (!AObject)
    return nullptr;
  const int index = IndexOfJSONPair(AObject, AName);
  if (index >= 0)
    AObject->RemovePair(index);
  return AObject->AddPair(AName, std::move(value));
}

TJSONValue *GetOrAddJSONPairValue(TJSONObject *AObject, const QString &AName, const QString &ADefaultJSON,
                                  bool &AChanged, bool ACheckType, bool ARecreate)
{
  AChanged = false;
  // The default is not parsed on this path, so an invalid ADefaultJSON raises only when ACheckType
  // is set.
  if (!ACheckType)
    return GetJSONPairValue(AObject, AName);
  const std::unique_ptr<TJSONValue> defaultValue = ParseOrRaise(ADefaultJSON);
  return GetOrAddJSONPairValue(AObject, AName, *defaultValue, AChanged, ACheckType, ARecreate);
}

TJSONValue *GetOrAddJSONPairValue(TJSONObject *AObject, const QString &AName, const TJSONValue &ADefault,
                                  bool &AChanged, bool ACheckType, bool ARecreate)
{
  AChanged = false;
  if (!AObject)
    return nullptr;
  int index = IndexOfJSONPair(AObject, AName);
  if (!ACheckType)
    return index < 0 ? nullptr : AObject->Pairs(index).Value();
  // The stored value is tested against the default's kind, not the reverse: a stored 5 is kept
  // when the default is a string. An unfit value is removed even without ARecreate, and AChanged
  // reports that.
  if (index >= 0 && !AObject->Pairs(index).Value()->FitsKindOf(ADefault)) {
    // The very pair the look-up found goes, whatever its letter case.
    AObject->RemovePair(index);
    AChanged = true;
    index = -1;
  }
  if (index >= 0)
    return AObject->Pairs(index).Value();
  if (ARecreate) {
    AObject->AddPair(AName, ADefault.Clone());
    TJSONValue *found = GetJSONPairValue(AObject, AName);
    AChanged = AChanged || found;
    return found;
  }
  // Looks again instead of returning nullptr, because another pair of the same name may be the
  // first match once the unfit one is gone.
  return GetJSONPairValue(AObject, AName);
}

TJSONValue *RenameJSONPair(TJSONObject *AObject, const QString &AOldName, const QString &ANewName)
{
  if (AOldName.isEmpty() || ANewName.isEmpty())
    RaiseMissingName();
  const int index = IndexOfJSONPair(AObject, AOldName);
  if (index < 0)
    throw Exception(QStringLiteral("Missing attribute!"));
  // Reached only when the old name exists, so renaming a missing pair to itself still raises.
  if (AOldName == ANewName)
    return nullptr;
  // The value moves as it is: its text would parse back to the same tree.
  std::unique_ptr<TJSONValue> value = AObject->Pairs(index).Value()->Clone();
  // Removing the pair frees its value, so the copy must have been made before this.
  AObject->RemovePair(index);
  // This look-up has to follow the removal. Indexes have shifted by then: renaming a to c in a, b,
  // c finds c at 1, not 2. A change of letter case alone, such as name to Name, also no longer
  // finds the pair being renamed.
  const int replaced = IndexOfJSONPair(AObject, ANewName);
  if (replaced >= 0)
    AObject->RemovePair(replaced);
  return AObject->AddPair(ANewName, std::move(value));
}

void IniToJSON(TJSONObject *AObject, TMemIniFile *AIni)
{
  if (!AObject || !AIni)
    return;
  AObject->Clear();
  for (const QString &section : AIni->ReadSections()) {
    if (section.isEmpty())
      continue;
    // The section is attached while still empty and filled through the returned pointer, so a
    // section without keys still appears as an empty object.
    auto *sectionObject = static_cast<TJSONObject *>(AObject->AddPair(section, std::make_unique<TJSONObject>()));
    for (const QString &key : AIni->ReadSection(section)) {
      if (key.isEmpty())
        continue;
      sectionObject->AddPair(key, std::make_unique<TJSONString>(AIni->ReadString(section, key, QString())));
    }
  }
}

void JSONToIni(const TJSONObject *AObject, TMemIniFile *AIni)
{
  if (!AObject || !AIni)
    return;
  // Merges into the INI data: sections and keys that the object does not mention stay as they are,
  // and pairs whose value is not an object are passed over.
  for (const TJSONPair &pair : *AObject) {
    const TJSONObject *section = pair.Value()->AsObject();
    if (!section)
      continue;
    // The placeholder key is written only to a section that does not exist yet; in an existing one
    // it would overwrite and then delete a real key named A.
    if (!AIni->SectionExists(pair.Name())) {
      // Makes the section exist even when it gets no key.
      AIni->WriteString(pair.Name(), QStringLiteral("A"), QStringLiteral("A"));
      AIni->DeleteKey(pair.Name(), QStringLiteral("A"));
    }
    // Value gives the plain text, so no JSON quotes or escapes reach the INI data.
    for (const TJSONPair &member : *section)
      if (const TJSONString *text = member.Value()->AsString())
        AIni->WriteString(pair.Name(), member.Name(), text->Value());
  }
}

TJSONObject *JSONObjectOf(TJSONValue *AValue)
{
  return AValue ? AValue->AsObject() : nullptr;
}
