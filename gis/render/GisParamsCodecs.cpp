#include "gis/render/GisParamsCodecs.h"

#include "platform/rtl/SysUtils.h"

namespace {

// What the INI object returns for a key it does not have.
const QString kNil = QStringLiteral("nil");

struct CharsetName
{
  const char *name;
  int value;
};

// The character sets that have names in stored texts.
constexpr CharsetName kCharsets[] = {
    {"ANSI", 0},         {"DEFAULT", 1},      {"SYMBOL", 2},    {"MAC", 77},
    {"SHIFTJIS", 128},   {"HANGEUL", 129},    {"JOHAB", 130},   {"GB2312", 134},
    {"CHINESEBIG5", 136}, {"GREEK", 161},     {"TURKISH", 162}, {"VIETNAMESE", 163},
    {"HEBREW", 177},     {"ARABIC", 178},     {"BALTIC", 186},  {"RUSSIAN", 204},
    {"THAI", 222},       {"EASTEUROPE", 238}, {"OEM", 255},
};

constexpr int kDefaultCharset = 1;

const CharsetName *CharsetOf(int value)
{
  for (const CharsetName &charset : kCharsets) {
    if (charset.value == value)
      return &charset;
  }
  return nullptr;
}

} // namespace

QString ParseParamString(const QString &text, const QString &defaultValue)
{
  if (text.isEmpty() || text == kNil)
    return defaultValue;
  if (text.size() > 1 && text.front() == QLatin1Char('@'))
    return text.mid(1);

  QString result;
  result.reserve(text.size());
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (c != QLatin1Char('\\') || i + 1 == n) {
      result += c;
      continue;
    }
    const QChar next = text[++i];
    if (next == QLatin1Char('n'))
      result += sLineBreak;
    else if (next == QLatin1Char('\\'))
      result += QLatin1Char('\\');
    else {
      result += c;
      result += next;
    }
  }
  return result;
}

QString FormatParamString(const QString &text)
{
  // A text that the reader would otherwise take for the verbatim prefix or for "no value" is
  // itself written verbatim, so that it reads back as it was. (A line break cannot be written
  // verbatim: such a text takes the escaped form below.)
  const bool readsAsSomethingElse = text.startsWith(QLatin1Char('@')) || text == kNil;
  if (readsAsSomethingElse && !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
    return QLatin1Char('@') + text;

  QString result;
  result.reserve(text.size() + text.size() / 8);
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('\r')) {
      // CR LF is one line break.
      if (i + 1 < n && text[i + 1] == QLatin1Char('\n'))
        ++i;
      result += QLatin1String("\\n");
    } else if (c == QLatin1Char('\n'))
      result += QLatin1String("\\n");
    else if (c == QLatin1Char('\\'))
      result += QLatin1String("\\\\");
    else
      result += c;
  }
  return result;
}

int ParseParamFontCharset(const QString &text, int defaultValue)
{
  for (const CharsetName &charset : kCharsets) {
    if (SameText(text, QLatin1String(charset.name)) || text == IntToStr(charset.value))
      return charset.value;
  }
  return defaultValue;
}

QString FormatParamFontCharset(int value)
{
  const CharsetName *charset = CharsetOf(value);
  if (!charset)
    charset = CharsetOf(kDefaultCharset);
  return QLatin1String(charset->name);
}
