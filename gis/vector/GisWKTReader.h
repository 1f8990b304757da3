#pragma once

#include <QStringView>

#include <cstdint>
#include <memory>

class TGIS_LayerVector;
class TGIS_Shape;

// Shapes from well-known text, also in its extended form with a leading "SRID=n;" (the SRID is
// read and dropped). Keywords are case-insensitive; POINT Z and POINTZ are the same; a plain
// keyword takes its dimension from the first tuple's count of numbers. Curves (CIRCULARSTRING,
// COMPOUNDCURVE, CURVEPOLYGON, MULTICURVE, MULTISURFACE, each also with Z, M or ZM) are densified
// into arcs and polygons, Z and M carried along; a circular string of other than 3, 5, 7 ...
// points and a compound curve whose segment does not start where the one before ends are refused.
// Vertices are kept as read, repeated ones too.
// MULTIPOINT is read in both forms, ((1 2),(3 4)) and (1 2,3 4). EMPTY members are left out of
// polygons and the multi kinds (a polygon whose exterior is EMPTY is empty); in a collection they
// stay, in the collection's dimension, which the first member with coordinates gives.
//
// The new shape gets the layer and uid given. Nil for an empty text. Any failure raises
// "0139 Parse error at position %d ..." with the 1-based position reached, wrapping the reason
// where there is one (unsupported type, mixed dimensions in a collection); nothing half-built
// is handed out. Collections nest at most 32 deep.
std::unique_ptr<TGIS_Shape> GisShapeFromEWKT(QStringView text, TGIS_LayerVector *layer = nullptr,
                                             std::int32_t uid = -1);
std::unique_ptr<TGIS_Shape> GisShapeFromWKT(QStringView text, TGIS_LayerVector *layer = nullptr,
                                            std::int32_t uid = -1);
// The shape of a text, nil when it does not parse; never raises.
std::unique_ptr<TGIS_Shape> GisTryShapeFromWKT(QStringView text);
