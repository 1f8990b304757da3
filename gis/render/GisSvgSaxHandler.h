#pragma once

#include "gis/core/GisXMLHandler.h"

class T_SVGParser;

// Feeds the SVG parser from the SAX reader: element and attribute names are local names, compared
// with case. The children of an unknown element are read as if it were not there; the content of
// defs is skipped.
class T_SAXHandlerSVG : public T_SaxHandler
{
public:
  explicit T_SAXHandlerSVG(T_SVGParser *svg) : FSVG(svg) {}

  void StartElement(const QString &namespaceURI, const QString &localName, const QString &qName,
                    const T_SaxAttributes &attributes) override;
  void EndElement(const QString &namespaceURI, const QString &localName, const QString &qName) override;
  void Characters(const QString &text) override;

private:
  T_SVGParser *FSVG;
};
