#pragma once

#include <QStringView>

#include <cstdint>
#include <memory>

class TGIS_LayerVector;
class TGIS_Shape;
struct _xmlNode;

// A shape from a GML geometry fragment (GML 2 and 3 element names, matched by local name), for
// the layer and uid given. The fragment may use the gml prefix without declaring it; a leading XML
// declaration or byte-order mark is dropped. Nil for an element the reader does not know. The
// shape's dimension follows the most values any of its coordinates has: 3 XYZ, 4 XYZM, else XY
// (coordinates with fewer get Z = 0); a collection takes the dimension its members hold. The
// srsName of an element says the axis order of the coordinates inside it (GisGMLSrsName.h): X is
// always the easting (longitude) in the shape. A posList's srsDimension is its own or its nearest
// ancestor's, else 2. A LinearRing standing alone is a closed line; a PolyhedralSurface a polygon
// of all its patches' rings.
//
// A ring's curve members and a curve's segments (lines, Arc, ArcString, Circle) make one line
// where each starts at the end of the one before; a Circle is the whole circle through its three
// points, from the first back to the first. An element without coordinates is an empty shape of
// its kind; a polygon without an exterior is empty (interiors alone are no area). Vertices are
// kept as read, repeated ones too. GML 2 coordinates follow their cs, ts and decimal attributes.
// Members are appended to the shape being read, whose parts are closed and box gathered once, so
// reading takes time in proportion to the text.
//
// References (GisGMLTree.h): a property without content whose xlink:href is "#id" stands for the
// geometry element with that gml:id in the same text; a geometry element without content that
// carries one (<gml:Point xlink:href="#p1"/>) stands for the element of its own name that the id
// names. What the reading reaches, references followed each time, is bounded by the expansion
// budget of XML text (GisXmlBounds.h: ten times the text, at least a million bytes).
//
// Any failure raises "0144 Unsupported GML type """ with the reason on the next line: text that is
// not well-formed XML (the parser's message with its line and column; a DOCTYPE or an entity among
// them), a srsDimension outside 2..4, a number that does not convert, values that do not make
// whole coordinates, a Point of more than one coordinate, an arc of other than 3, 5, 7 ... points,
// a circle of other than 3 points or of three on a line, a cs, ts or decimal separator that is not
// one character other than a digit, a member of another kind than its place holds (a Point as a
// ring, curve or surface, a line as a surface), a reference to something outside the text, to no
// element of it, to a property, to an element of another name, or back into an element that holds
// it (each with the element and its line), references reaching past the budget, geometry nested
// deeper than 32 levels.
std::unique_ptr<TGIS_Shape> GisShapeFromGML(QStringView text, TGIS_LayerVector *layer = nullptr,
                                            std::int32_t uid = -1);

// Adds the coordinates of a GML element to the current part of the shape, from its children in
// the order written (coordinates, posList, pos, coord, and pointProperty or pointRep holding a
// Point), and answers the most values one coordinate had (2 to 4). With northFirst each
// coordinate's first two values are the northing (latitude) and the easting (longitude), and
// become Y and X.
int GisGMLReadCoordinates(const _xmlNode *element, TGIS_Shape &shape, bool northFirst = false);
