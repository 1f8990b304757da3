/*
 * Turns the elements of an SVG drawing into packed records appended to metaStream. Attribute
 * parsing changes the top set of a stack in place, so an element's own set has to be pushed first.
 * A shape clears the point buffers, reads its attributes, adds its points through the current
 * matrix and calls svgPathCreate to write a record. A text takes longer: svgParseText starts its
 * block, svgAddText appends characters, and a later svgPathCreate writes the record.
 */
#include "gis/render/GisSvgParser.h"

#include "gis/core/GisColors.h"
#include "gis/core/GisTokenizer.h"
#include "gis/core/GisXMLHandler.h"
#include "gis/render/GisSvgRecording.h"
#include "gis/render/GisSvgValues.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Graphics.h"
#include "platform/rtl/Math.h"

#include <QSysInfo>

#include <cmath>
#include <numbers>

namespace {

// Opacity imitated by lightening towards white: the lightness L becomes L + (1 - L)(1 - c). White
// stays white.
TColor svgApplyOpacity(TColor color, double opacity)
{
  if (opacity >= 1)
    return color;
  double h, s, l;
  GisColorToHSL(color, h, s, l);
  if (l >= 1)
    return color;
  // A lightness of 0.4 at opacity 0.5 becomes 0.4 + 0.6 * 127.5 / 255 = 0.7.
  return GisColorFromHSL(h, s, l + (1 - l) * (255 - 255 * opacity) / 255);
}

int AnchorCode(const QString &anchor)
{
  if (anchor == QLatin1String("start"))
    return 1;
  if (anchor == QLatin1String("middle"))
    return 2;
  if (anchor == QLatin1String("end"))
    return 3;
  return 0;
}

// A "width" or "height" of the svg element: a percentage of 600, and 600 when missing or 0.
// Corners beyond this bound leave no room for the symbol's size and its place on the page in the
// integers the canvas draws with.
constexpr double DrawableBoxLimit = 1 << 30;

// The box with its corners rounded; one that cannot be drawn is refused as bad input.
TRect DrawableBox(double left, double top, double right, double bottom)
{
  // The test is negated so that a NaN corner is refused as well. It has to precede the casts,
  // because converting a double that does not fit an int is undefined.
  for (double corner : {left, top, right, bottom})
    if (!(std::abs(corner) <= DrawableBoxLimit))
      throw Exception(QStringLiteral("the view box is out of range"));
  return {static_cast<int>(Round(left)), static_cast<int>(Round(top)), static_cast<int>(Round(right)),
          static_cast<int>(Round(bottom))};
}

double DocumentSize(const QString &value)
{
  double size = svgParseLength(value);
  if (value.contains(QLatin1Char('%')))
    size = size * 600 / 100;
  return size == 0 ? 600 : size;
}

double PlainNumber(const QString &value)
{
  return value.isEmpty() ? 0 : svgParseNumber(value);
}

} // namespace

T_SVGParser::T_SVGParser() = default;

T_SVGParser::~T_SVGParser() = default;

// The copy is what makes inheritance work: a child starts with its parent's values, and its own
// changes vanish with svgPopAttr.
void T_SVGParser::svgPushAttr()
{
  auto pushed = currentAttr ? std::make_shared<T_SVGAttrib>(*currentAttr) : std::make_shared<T_SVGAttrib>();
  currentAttr = pushed.get();
  svgAttr.Push(std::move(pushed));
}

void T_SVGParser::svgPopAttr()
{
  svgAttr.Pop();
  currentAttr = svgAttr.Top().get();
}

// Clears only the shape under construction. recordedPoints carries on, so the point limit covers
// the whole recording.
void T_SVGParser::svgPathPrepare()
{
  points.clear();
  parts.clear();
  nPoints = 0;
  nPartPoints = 0;
  nParts = 0;
  setFirst = false;
}

void T_SVGParser::svgPathAddPoint(double x, double y)
{
  // Written records and the current shape count together: the point that reaches MaxRecordedPoints
  // is still taken, the next one throws.
  if (recordedPoints + nPoints >= MaxRecordedPoints)
    throw Exception(QStringLiteral("too many points"));
  // The first point is kept untransformed because svgPathClose sends it through this method again;
  // a transformed copy would get the matrix twice.
  if (setFirst) {
    firstX = x;
    firstY = y;
    setFirst = false;
  }
  const T_SVGAttrib *attrib = svgCurrentAttr();
  const T_SVGMatrix &m = attrib ? attrib->matrix : svgIdentityMatrix;
  // With the matrix (2, 0, 0, 2, 10, 0) the point (3, 4) is stored as (16, 8).
  points.push_back(m[0] * x + m[2] * y + m[4]);
  points.push_back(m[1] * x + m[3] * y + m[5]);
  ++nPoints;
}

// Handing the start back lets the path reader measure relative commands after a close from there.
void T_SVGParser::svgPathClose(double &x, double &y)
{
  svgPathAddPoint(firstX, firstY);
  x = firstX;
  y = firstY;
}

// Stores the points added since the previous part: parts ending at totals of 4 and 7 give the
// counts 4 and 3.
void T_SVGParser::svgPathAddPart()
{
  parts.push_back(nPoints - nPartPoints);
  nPartPoints = nPoints;
  ++nParts;
}

// The order and widths of these fields are the record format, 4 + 4 + 1 + 4 + 4 + 1 + 4 + 1 = 23
// bytes, so a change here has to be matched wherever the stream is read.
void T_SVGParser::AppendHeader(int kind, TColor fill, bool solidBrush, TColor stroke, int widthCode, bool solidPen,
                               int count, bool visible)
{
  svgRecordPut<qint32>(metaStream, kind);
  svgRecordPut<quint32>(metaStream, fill);
  svgRecordPut<quint8>(metaStream, solidBrush ? bsSolid : bsClear);
  svgRecordPut<quint32>(metaStream, stroke);
  svgRecordPut<qint32>(metaStream, widthCode);
  svgRecordPut<quint8>(metaStream, solidPen ? psSolid : psClear);
  svgRecordPut<qint32>(metaStream, count);
  svgRecordPut<quint8>(metaStream, visible ? 1 : 0);
}

// Uses the attributes in force at the call, so it must run after the points are added and before
// the element's set is popped.
void T_SVGParser::svgPathCreate(int kind)
{
  const T_SVGAttrib defaults;
  const T_SVGAttrib &attrib = svgCurrentAttr() ? *svgCurrentAttr() : defaults;
  // A text block with nothing after its fixed header has no characters and leaves no record.
  if (kind == svgRecordText && text.size() <= svgTextBlockHeaderSize)
    return;
  // Thousandths of a unit plus one, so that 0 is left to mean no width: 0.5 gives 501, and a tiny
  // positive width still gives 1.
  const int widthCode = attrib.strokeWidth > 0 ? static_cast<int>(Round(attrib.strokeWidth * 1000 + 1)) : 0;
  AppendHeader(kind, svgApplyOpacity(attrib.fillColor, attrib.fillOpacity * attrib.opacity), attrib.hasFill,
               svgApplyOpacity(attrib.strokeColor, attrib.strokeOpacity * attrib.opacity), widthCode,
               attrib.hasStroke, nPoints, attrib.visible);
  // On a little-endian machine the doubles already lie in memory as the stream wants them and can
  // be copied in one block.
  if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian)
    metaStream.append(reinterpret_cast<const char *>(points.data()), qsizetype(points.size() * sizeof(double)));
  else
    for (const double value : points)
      svgRecordPut<double>(metaStream, value);
  if (kind == svgRecordText) {
    svgRecordPut<qint32>(metaStream, static_cast<qint32>(text.size()));
    metaStream.append(text);
  } else if (kind == svgRecordRings) {
    svgRecordPut<qint32>(metaStream, nParts);
    for (const qint32 count : parts)
      svgRecordPut<qint32>(metaStream, count);
  }
  recordedPoints += nPoints;
}

void T_SVGParser::svgPathEnd()
{
  AppendHeader(svgRecordEnd, 0, false, 0, 0, false, 0, false);
}

void T_SVGParser::svgParseAttribs(const T_SaxAttributes &attributes)
{
  for (const T_SaxAttributes::Item &attribute : attributes)
    svgParseAttr(attribute.LocalName, attribute.Value);
}

void T_SVGParser::svgParseStyle(const QString &style)
{
  TGIS_Tokenizer tokenizer;
  tokenizer.Execute(style, QStringLiteral(";:"));
  const TStringList &tokens = tokenizer.Result();
  // "fill:red;stroke:none" gives four tokens and two svgParseAttr calls. An odd count would pair
  // names with the wrong values, so the style is refused before any of it is applied.
  if (tokens.Count() % 2 != 0)
    throw Exception(QStringLiteral("the style \"%1\" is not a list of names and values").arg(style));
  for (int i = 0; i + 1 < tokens.Count(); i += 2)
    svgParseAttr(tokens[i], tokens[i + 1]);
}

// Without an open set this does nothing, and names it does not know are ignored.
void T_SVGParser::svgParseAttr(const QString &name, const QString &value)
{
  T_SVGAttrib *attrib = svgCurrentAttr();
  if (!attrib)
    return;
  if (name == QLatin1String("style")) {
    svgParseStyle(value);
  } else if (name == QLatin1String("display")) {
    // Once hidden, the set stays hidden: the flag is inherited by copy, so a child's display value
    // cannot bring back content of a hidden parent.
    if (attrib->visible)
      attrib->visible = value != QLatin1String("none");
  } else if (name == QLatin1String("fill")) {
    attrib->hasFill = value != QLatin1String("none");
    attrib->fillColor = svgParseColor(value);
  } else if (name == QLatin1String("fill-opacity")) {
    attrib->fillOpacity = svgParseLength(value);
  } else if (name == QLatin1String("stroke")) {
    attrib->hasStroke = value != QLatin1String("none");
    attrib->strokeColor = svgParseColor(value);
  } else if (name == QLatin1String("stroke-width")) {
    attrib->strokeWidth = svgParseLength(value);
  } else if (name == QLatin1String("stroke-opacity")) {
    attrib->strokeOpacity = svgParseLength(value);
  } else if (name == QLatin1String("opacity")) {
    attrib->opacity = svgParseLength(value);
  } else if (name == QLatin1String("font-size")) {
    attrib->fontSize = svgParseLength(value);
  } else if (name == QLatin1String("font-family")) {
    attrib->fontFamily = value;
  } else if (name == QLatin1String("text-anchor")) {
    attrib->textAnchor = value;
  } else if (name == QLatin1String("transform")) {
    svgParseTrans(value, attrib->matrix);
  }
}

// onGeometry returns true for an attribute it has taken. Shapes only collect values during this
// loop and add their points afterwards, because a transform may follow the coordinates in the
// element and must be in the matrix first.
template <typename OnGeometry>
void T_SVGParser::ParseElementAttribs(const T_SaxAttributes &attributes, OnGeometry onGeometry)
{
  for (const T_SaxAttributes::Item &attribute : attributes)
    if (!onGeometry(attribute.LocalName, attribute.Value))
      svgParseAttr(attribute.LocalName, attribute.Value);
}

void T_SVGParser::svgParseSvg(const T_SaxAttributes &attributes)
{
  QString width, height, box;
  for (const T_SaxAttributes::Item &attribute : attributes) {
    if (attribute.LocalName == QLatin1String("width"))
      width = attribute.Value;
    else if (attribute.LocalName == QLatin1String("height"))
      height = attribute.Value;
    else if (attribute.LocalName == QLatin1String("viewBox"))
      box = attribute.Value;
  }
  // Four numbers in the view box win over width and height. They are origin and size, so 10 20 100
  // 50 becomes the corners (10, 20) and (110, 70).
  const std::vector<double> numbers = svgParseNumbers(box);
  if (numbers.size() >= 4)
    viewBox = DrawableBox(numbers[0], numbers[1], numbers[0] + numbers[2], numbers[1] + numbers[3]);
  else
    viewBox = DrawableBox(0, 0, DocumentSize(width), DocumentSize(height));
}

void T_SVGParser::svgParseRect(const T_SaxAttributes &attributes)
{
  svgPathPrepare();
  double x = 0, y = 0, w = 0, h = 0, rx = 0, ry = 0;
  ParseElementAttribs(attributes, [&](const QString &name, const QString &value) {
    double *target = name == QLatin1String("x")        ? &x
                     : name == QLatin1String("y")      ? &y
                     : name == QLatin1String("width")  ? &w
                     : name == QLatin1String("height") ? &h
                     : name == QLatin1String("rx")     ? &rx
                     : name == QLatin1String("ry")     ? &ry
                                                       : nullptr;
    if (target)
      *target = svgParseLength(value);
    return target != nullptr;
  });
  if (rx != 0 || ry != 0) {
    svgRoundedRect(*this, x, y, w, h, rx, ry);
  } else {
    svgPathAddPoint(x, y);
    svgPathAddPoint(x + w, y);
    svgPathAddPoint(x + w, y + h);
    svgPathAddPoint(x, y + h);
  }
  svgPathCreate(svgRecordArea);
}

void T_SVGParser::svgParseLine(const T_SaxAttributes &attributes)
{
  svgPathPrepare();
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  ParseElementAttribs(attributes, [&](const QString &name, const QString &value) {
    double *target = name == QLatin1String("x1")   ? &x1
                     : name == QLatin1String("y1") ? &y1
                     : name == QLatin1String("x2") ? &x2
                     : name == QLatin1String("y2") ? &y2
                                                   : nullptr;
    if (target)
      *target = PlainNumber(value);
    return target != nullptr;
  });
  svgPathAddPoint(x1, y1);
  svgPathAddPoint(x2, y2);
  svgPathCreate(svgRecordLine);
}

void T_SVGParser::svgParseCircle(const T_SaxAttributes &attributes)
{
  svgPathPrepare();
  double cx = 0, cy = 0, r = 0;
  ParseElementAttribs(attributes, [&](const QString &name, const QString &value) {
    double *target = name == QLatin1String("cx")   ? &cx
                     : name == QLatin1String("cy") ? &cy
                     : name == QLatin1String("r")  ? &r
                                                   : nullptr;
    if (target)
      *target = svgParseLength(value);
    return target != nullptr;
  });
  svgEllipseRing(*this, cx, cy, r, r);
  svgPathCreate(svgRecordArea);
}

void T_SVGParser::svgParseEllipse(const T_SaxAttributes &attributes)
{
  svgPathPrepare();
  double cx = 0, cy = 0, rx = 0, ry = 0;
  ParseElementAttribs(attributes, [&](const QString &name, const QString &value) {
    double *target = name == QLatin1String("cx")   ? &cx
                     : name == QLatin1String("cy") ? &cy
                     : name == QLatin1String("rx") ? &rx
                     : name == QLatin1String("ry") ? &ry
                                                   : nullptr;
    if (target)
      *target = PlainNumber(value);
    return target != nullptr;
  });
  svgEllipseRing(*this, cx, cy, rx, ry);
  svgPathCreate(svgRecordArea);
}

void T_SVGParser::ParsePointList(const T_SaxAttributes &attributes, int kind)
{
  svgPathPrepare();
  std::vector<double> numbers;
  ParseElementAttribs(attributes, [&](const QString &name, const QString &value) {
    if (name != QLatin1String("points"))
      return false;
    numbers = svgParseNumbers(value);
    return true;
  });
  // An odd number at the end is dropped: 0,0 10,0 10 gives two points. Written as i + 1, the bound
  // also holds for an empty list, which yields a record without points.
  for (std::size_t i = 0; i + 1 < numbers.size(); i += 2)
    svgPathAddPoint(numbers[i], numbers[i + 1]);
  svgPathCreate(kind);
}

void T_SVGParser::svgParsePolyline(const T_SaxAttributes &attributes)
{
  ParsePointList(attributes, svgRecordLine);
}

void T_SVGParser::svgParsePolygon(const T_SaxAttributes &attributes)
{
  ParsePointList(attributes, svgRecordArea);
}

void T_SVGParser::svgParsePath(const T_SaxAttributes &attributes)
{
  svgPathPrepare();
  QString data;
  ParseElementAttribs(attributes, [&](const QString &name, const QString &value) {
    if (name != QLatin1String("d"))
      return false;
    data += value;
    return true;
  });
  const T_SVGPathShape shape = svgParsePathData(data, tol, *this);
  if (nPoints == 0)
    return;
  // Several subpaths need their separate counts, so they become rings whether closed or not. A
  // single one is an area if a close command was seen, otherwise a line.
  if (shape.Parts > 1)
    svgPathCreate(svgRecordRings);
  else
    svgPathCreate(shape.Closed ? svgRecordArea : svgRecordLine);
}

// Starts a text without writing it. The anchor point and the block wait in points and text until
// svgPathCreate runs, so no other shape may be prepared in between.
void T_SVGParser::svgParseText(const T_SaxAttributes &attributes)
{
  T_SVGAttrib *attrib = svgCurrentAttr();
  if (!attrib)
    return;
  double x = 0, y = 0, rotation = 0;
  ParseElementAttribs(attributes, [&](const QString &name, const QString &value) {
    double *target = name == QLatin1String("x")        ? &x
                     : name == QLatin1String("y")      ? &y
                     : name == QLatin1String("rotate") ? &rotation
                                                       : nullptr;
    if (target)
      *target = svgParseLength(value);
    return target != nullptr;
  });
  svgPathPrepare();
  svgPathAddPoint(x, y);
  // The default goes into the set itself, so sets pushed on top of this one inherit it.
  if (attrib->fontSize == 0)
    attrib->fontSize = 10;
  text.clear();
  // The block starts with the rotation in radians (90 becomes about 1.5708), the font size and the
  // anchor code, in this order.
  svgRecordPut<double>(text, rotation * std::numbers::pi / 180);
  svgRecordPut<double>(text, attrib->fontSize);
  svgRecordPut<qint32>(text, AnchorCode(attrib->textAnchor));
}

void T_SVGParser::svgAddText(const QString &data)
{
  // White space decides only whether a run is kept; a kept run is appended unchanged, behind
  // earlier runs of the same text.
  if (!textFlag || T_SaxHandler::RemoveWhitesFast(data).trimmed().isEmpty())
    return;
  text.append(data.toUtf8());
}
