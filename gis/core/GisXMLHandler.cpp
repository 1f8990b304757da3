/*
 * Supplies the empty callbacks of the SAX handler base, attribute lookup, text clean-up and
 * escaping, and the store for a parse error. The reader clears and refills one attribute list for
 * each start tag, so a handler must copy what it needs after StartElement returns.
 */
#include "gis/core/GisXMLHandler.h"

int T_SaxAttributes::IndexOfLocalName(const QString &localName) const
{
  // Namespaces are ignored and case counts: of a:id and b:id, the first in document order wins.
  for (std::size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].LocalName == localName)
      return static_cast<int>(i);
  return -1;
}

void T_SaxHandler::StartPrefixMapping(const QString &, const QString &) {}
void T_SaxHandler::EndPrefixMapping(const QString &) {}
void T_SaxHandler::StartElement(const QString &, const QString &, const QString &, const T_SaxAttributes &) {}
void T_SaxHandler::EndElement(const QString &, const QString &, const QString &) {}
void T_SaxHandler::Characters(const QString &) {}
void T_SaxHandler::IgnorableWhitespace(const QString &) {}
void T_SaxHandler::ProcessingInstruction(const QString &, const QString &) {}
void T_SaxHandler::SkippedEntity(const QString &) {}

QString T_SaxHandler::RemoveWhitesFast(const QString &str)
{
  QString result;
  result.reserve(str.size());
  for (const QChar c : str) {
    // Tested before the range check, which would drop both characters. A carriage return is
    // dropped, so CR LF yields one blank.
    if (c == QLatin1Char('\t') || c == QLatin1Char('\n'))
      result += QLatin1Char(' ');
    else if (c.unicode() >= 32)
      result += c;
  }
  return result;
}

QString T_SaxHandler::EscapeText(const QString &value)
{
  QString result;
  result.reserve(value.size());
  // One pass over the input never escapes its own output, but text already escaped is escaped
  // again.
  for (const QChar c : value) {
    switch (c.unicode()) {
    case '"':
      result += QLatin1String("&quot;");
      break;
    case '&':
      result += QLatin1String("&amp;");
      break;
    case '\'':
      result += QLatin1String("&apos;");
      break;
    case '<':
      result += QLatin1String("&lt;");
      break;
    case '>':
      result += QLatin1String("&gt;");
      break;
    default:
      result += c;
    }
  }
  return result;
}

void T_SaxErrorHandler::Error(const QString &message, int line)
{
  FMessage = message;
  FLine = line;
  // The line feed goes first, since in a CR LF ending it hides the carriage return.
  if (FMessage.endsWith(QLatin1Char('\n')))
    FMessage.chop(1);
  if (FMessage.endsWith(QLatin1Char('\r')))
    FMessage.chop(1);
}

// The reader calls this before each parse and later takes an empty message to mean that nothing
// was reported.
void T_SaxErrorHandler::Clear()
{
  FMessage.clear();
  FLine = 0;
}
