#include "gis/core/GisXmlParseOptions.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <mutex>

namespace {

// A document's external entities and DTDs are never fetched, whatever they name.
xmlParserInputPtr refuseExternalEntity(const char *, const char *, xmlParserCtxtPtr)
{
  return nullptr;
}

} // namespace

int GisXmlParseOptions()
{
  static std::once_flag installed;
  std::call_once(installed, [] {
    xmlInitParser();
    xmlSetExternalEntityLoader(refuseExternalEntity);
  });
  return XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
}
