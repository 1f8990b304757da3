#pragma once

#include <QByteArray>

#include <cstdint>
#include <memory>

class TGIS_LayerVector;
class TGIS_Shape;

// A shape from a GDO geometry blob, for the layer and uid given, always of dimension XYZ: a point
// for point, oriented point and text point blobs (a text point may also label the shape), an arc
// for lines, polylines, arcs (stroked around their circle) and composite polylines, a polygon for
// polygons, boundaries, rectangles and composite polygons (rings are kept as stored: a rectangle
// reads as four vertices), and for a collection the kind its first member calls for.
//
// Nil for no bytes, for a result without points, and for a collection whose first member is a
// collection, type 0xFFC4 or no GDO type. An unknown top-level type raises "0142 Unsupported GDO
// type %s%d" with the type word; unknown member types are passed over by their length. Every
// count and member length is checked against the bytes before it is used, and a member is read
// within the bytes its length gives it: a blob shorter than it declares, a negative or oversized
// length, or members nested more than 32 deep raise "0139 Parse error at position %d ..." with
// the byte offset where the reading stopped.
std::unique_ptr<TGIS_Shape> GisShapeFromGDO(const QByteArray &bytes, TGIS_LayerVector *layer = nullptr,
                                            std::int32_t uid = -1);
