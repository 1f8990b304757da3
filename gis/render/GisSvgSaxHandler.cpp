/*
 * Turns the reader's element and text events into calls on the SVG parser behind FSVG, which holds
 * all the state. A shape is pushed, read and popped within its start tag, while g and text push at
 * the start tag and pop at the end tag, so their attributes cover what they enclose. Start and end
 * branches must therefore stay paired. While defsFlag is above zero, nothing but defs tags
 * themselves is acted on.
 */
#include "gis/render/GisSvgSaxHandler.h"

#include "gis/render/GisSvgParser.h"

namespace {

using ShapeReader = void (T_SVGParser::*)(const T_SaxAttributes &);

struct ShapeElement
{
  const char *Name;
  ShapeReader Reader;
};

constexpr ShapeElement ShapeElements[] = {
    {"rect", &T_SVGParser::svgParseRect},         {"circle", &T_SVGParser::svgParseCircle},
    {"ellipse", &T_SVGParser::svgParseEllipse},   {"line", &T_SVGParser::svgParseLine},
    {"polyline", &T_SVGParser::svgParsePolyline}, {"polygon", &T_SVGParser::svgParsePolygon},
    {"path", &T_SVGParser::svgParsePath},
};

ShapeReader ReaderOf(const QString &name)
{
  for (const ShapeElement &element : ShapeElements)
    if (name == QLatin1String(element.Name))
      return element.Reader;
  return nullptr;
}

} // namespace

void T_SAXHandlerSVG::StartElement(const QString &, const QString &localName, const QString &,
                                   const T_SaxAttributes &attributes)
{
  // Tested before the skip below so that nested defs balance: two open ones count 2, and the first
  // end tag leaves 1, still skipping.
  if (localName == QLatin1String("defs")) {
    ++FSVG->defsFlag;
    return;
  }
  if (FSVG->defsFlag > 0)
    return;
  if (localName == QLatin1String("svg")) {
    FSVG->svgParseSvg(attributes);
  } else if (localName == QLatin1String("g")) {
    FSVG->svgPushAttr();
    FSVG->svgParseAttribs(attributes);
  } else if (const ShapeReader reader = ReaderOf(localName)) {
    FSVG->svgPushAttr();
    (FSVG->*reader)(attributes);
    FSVG->svgPopAttr();
  } else if (localName == QLatin1String("text")) {
    FSVG->textFlag = true;
    FSVG->svgPushAttr();
    FSVG->svgParseText(attributes);
  } else if (localName == QLatin1String("tspan")) {
    // A tspan pushes nothing of its own; the pop at the end of text covers it.
    FSVG->svgParseText(attributes);
  }
}

void T_SAXHandlerSVG::EndElement(const QString &, const QString &localName, const QString &)
{
  if (localName == QLatin1String("defs")) {
    if (FSVG->defsFlag > 0)
      --FSVG->defsFlag;
    return;
  }
  if (FSVG->defsFlag > 0)
    return;
  if (localName == QLatin1String("g")) {
    FSVG->svgPopAttr();
  } else if (localName == QLatin1String("svg")) {
    FSVG->svgPathEnd();
  } else if (localName == QLatin1String("text")) {
    if (FSVG->textFlag) {
      // The record is created before the pop, while the text's own attributes are still the
      // current ones.
      FSVG->svgPathCreate(svgRecordText);
      FSVG->svgPopAttr();
      FSVG->textFlag = false;
    }
  }
}

void T_SAXHandlerSVG::Characters(const QString &text)
{
  if (FSVG->defsFlag == 0)
    FSVG->svgAddText(text);
}

