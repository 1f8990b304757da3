#include "gis/core/GisTemplate.h"

#include "platform/rtl/StringList.h"

namespace {

const QChar cLess = QLatin1Char('<');
const QChar cHash = QLatin1Char('#');
const QChar cGreater = QLatin1Char('>');

QString TokenText(const QString &name)
{
  return QStringLiteral("<#") + name + QStringLiteral("#>");
}

QString Replacement(const QString &name, const TStringList *list, bool keepUnknown,
                    const TGIS_TemplateTokenProducer &producer)
{
  if (list) {
    const qsizetype index = list->IndexOfName(name);
    if (index >= 0)
      return list->ValueFromIndex(index);
    return keepUnknown ? TokenText(name) : name;
  }
  if (producer)
    return producer(name);
  return QString();
}

} // namespace

QString GisExpandTemplate(const QString &text, const TStringList *list, bool keepUnknown,
                          const TGIS_TemplateTokenProducer &producer)
{
  enum TState { Normal, AfterLess, InName, AfterHash };

  // Without the start of a token the text comes back as it is: the text itself, not a copy (every
  // path passes through here, and a path may be megabytes long).
  if (!text.contains(QLatin1String("<#")))
    return text;

  QString result;
  result.reserve(text.size());
  QString name;
  TState state = Normal;
  for (const QChar c : text) {
    switch (state) {
    case Normal:
      if (c == cLess)
        state = AfterLess;
      else
        result += c;
      break;
    case AfterLess:
      if (c == cHash) {
        name.clear();
        state = InName;
      } else {
        // The character after "<" never starts a token itself: "<<#" is plain text.
        result += cLess;
        result += c;
        state = Normal;
      }
      break;
    case InName:
      name += c;
      if (c == cHash)
        state = AfterHash;
      break;
    case AfterHash:
      if (c == cGreater) {
        name.chop(1);  // the "#" of the closing "#>"
        result += Replacement(name, list, keepUnknown, producer);
        state = Normal;
      } else {
        name += c;
        if (c != cHash)
          state = InName;
      }
      break;
    }
  }

  // A text ending inside an unfinished token keeps that tail as written ("<", "<#abc", "<#abc#"),
  // like any other text that does not form a token; the producer is not asked for it.
  if (state == AfterLess)
    result += cLess;
  else if (state == InName || state == AfterHash)
    result += QStringLiteral("<#") + name;
  return result;
}
