#pragma once

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <span>

class TGIS_LayerVector;
class TGIS_Shape;

// Shapes from well-known binary, ISO codes (1001, 2002, ...) and extended flag bits (Z, M, SRID,
// the SRID read and dropped) alike; either byte order, per geometry. Z and M flags met in any
// header hold for every later header of the same bytes. Polygon rings are stored with outer
// rings clockwise and holes counter-clockwise.
//
// The new shape gets the layer and uid given; nil for no bytes. Every count is checked against the bytes left
// before anything is read or allocated; any failure raises "0139 Parse error at position %d ..."
// with the byte offset reached (an unsupported type code: the offset its geometry starts at,
// wrapping "0140 Unsupported WKB type"), and nothing half-built is handed out. Collections nest
// at most 32 deep.
std::unique_ptr<TGIS_Shape> GisShapeFromWKB(std::span<const std::uint8_t> bytes, TGIS_LayerVector *layer = nullptr,
                                            std::int32_t uid = -1);
std::unique_ptr<TGIS_Shape> GisShapeFromWKB(const QByteArray &bytes, TGIS_LayerVector *layer = nullptr,
                                            std::int32_t uid = -1);
std::unique_ptr<TGIS_Shape> GisShapeFromEWKB(const QByteArray &bytes, TGIS_LayerVector *layer = nullptr,
                                             std::int32_t uid = -1);
