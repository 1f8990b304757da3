#include "gis/core/GisXmlBounds.h"

#include <libxml/parserInternals.h>

#include <algorithm>

namespace {

// A document may expand to ten times its size, and any document to a million bytes: drawing
// programs declare namespace names and style texts as entities and refer to them often.
constexpr qint64 kExpansionFactor = 10;
constexpr qint64 kExpansionFloor = 1000000;

} // namespace

unsigned GisXmlMaxDepth()
{
  // libxml2 refuses an element when more than its limit are open already, the root among them.
  return xmlParserMaxDepth + 1;
}

QString GisXmlExcessiveDepthMessage()
{
  return QStringLiteral("Excessive depth in document: %1 use XML_PARSE_HUGE option").arg(xmlParserMaxDepth);
}

qint64 GisXmlExpansionBudget(qint64 documentSize)
{
  return std::max(kExpansionFloor, kExpansionFactor * std::max<qint64>(documentSize, 0));
}

QString GisXmlExpansionMessage(qint64 budget, const QString &what)
{
  return QStringLiteral("%1 expand to more than %2 bytes (%3 times the document, at least %4)")
      .arg(what)
      .arg(budget)
      .arg(kExpansionFactor)
      .arg(kExpansionFloor);
}
