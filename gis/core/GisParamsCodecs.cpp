#include "gis/core/GisParamsCodecs.h"

#include "gis/core/GisUtilsNumbers.h"
#include "gis/core/GisParamsCodecsImpl.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

#include <limits>

using GisParamsCodecsImpl::IsNil;

namespace {

struct BooleanWord
{
  const char *name;
  bool value;
};

constexpr BooleanWord kBooleanWords[] = {
    {"YES", true}, {"TRUE", true}, {"1", true}, {"NO", false}, {"FALSE", false}, {"0", false},
};

} // namespace

QString ParseParamString(const QString &text, const QString &defaultValue)
{
  if (text.isEmpty() || IsNil(text))
    return defaultValue;
  if (text.size() > 1 && text.front() == QLatin1Char('@'))
    return text.mid(1);
  // Nothing escaped: the text itself, not a copy (a path may be megabytes long).
  if (!text.contains(QLatin1Char('\\')))
    return text;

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
  const bool readsAsSomethingElse = text.startsWith(QLatin1Char('@')) || IsNil(text);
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

bool ParseParamBoolean(const QString &text, bool defaultValue)
{
  for (const BooleanWord &word : kBooleanWords) {
    if (SameText(text, QLatin1String(word.name)))
      return word.value;
  }
  return defaultValue;
}

QString FormatParamBoolean(bool value)
{
  return value ? QStringLiteral("YES") : QStringLiteral("NO");
}

std::int32_t ParseParamInteger(const QString &text, std::int32_t defaultValue)
{
  if (text.isEmpty())
    return 0;
  if (SameText(text, QStringLiteral("RENDER")))
    return GIS_RENDER_SIZE;
  std::int32_t value;
  return TryStrToInt(text, value) ? value : defaultValue;
}

QString FormatParamInteger(std::int32_t value)
{
  return IntToStr(value);
}

double ParseParamFloat(const QString &text, double defaultValue)
{
  if (text.isEmpty())
    return 0;
  if (IsNil(text))
    return defaultValue;
  try {
    return GisStrToFloatAnySep(text);
  } catch (const Exception &) {
    return defaultValue;
  }
}

QString FormatParamFloat(double value)
{
  return GisFloatToStrDot(value);
}
