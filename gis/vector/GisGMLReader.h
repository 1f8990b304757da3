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
// shape's dimension follows the values per coordinate found last: 3 XYZ, 4 XYZM, else XY. The
// srsName of an element says the axis order of the coordinates inside it (GisGMLSrsName.h): X is
// always the easting (longitude) in the shape.
//
// A ring's curve members and a curve's segments (lines, Arc, ArcString, Circle) make one line
// where each starts at the end of the one before; an element without coordinates is an empty
// shape of its kind. GML 2 coordinates follow their cs, ts and decimal attributes.
//
// Any failure raises "0144 Unsupported GML type """ with the reason on the next line: text that is
// not well-formed XML (the parser's message with its line and column; a DOCTYPE or an entity among
// them), a srsDimension outside 2..4, a number that does not convert, values that do not make
// whole coordinates (with the element and its line), geometry nested deeper than 32 levels.
std::unique_ptr<TGIS_Shape> GisShapeFromGML(QStringView text, TGIS_LayerVector *layer = nullptr,
                                            std::int32_t uid = -1);

// Adds the coordinates of a GML element (its coordinates, posList, pos or coord children) to the
// current part of the shape and answers the values per coordinate (2 to 4). srsDimension is the
// one remembered from the elements read before (0 for none); a posList's own attribute wins. With
// northFirst each coordinate's first two values are the northing (latitude) and the easting
// (longitude), and become Y and X.
int GisGMLReadCoordinates(const _xmlNode *element, TGIS_Shape &shape, int srsDimension, bool northFirst = false);
