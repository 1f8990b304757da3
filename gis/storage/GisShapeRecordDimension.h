#pragma once

#include "gis/core/GisShapeTypes.h"

#include <cstdint>
#include <span>

// What a record of a Z or M type really holds. Writers leave out the M block (and some the Z block)
// of records whose type declares them, so the body's length after its points decides. For a Z type
// (declared XYZM): XYZM when it reaches into the M block, XYZ when it reaches into the Z block
// only, else XY. For an M type (declared XYM): XYM when it reaches into the M block, else XY. The
// body is the record after its type code; a body too short for its own counts keeps the declared
// dimension, and the shape's block check then refuses it. Other dimensions stay as declared.
TGIS_DimensionType GisShapeRecordDimension(TGIS_ShapeType kind, TGIS_DimensionType declared,
                                           std::span<const std::uint8_t> body);

// Whether every M value of a record of the dimension is the format's "no data" (below -1e38), so
// that the record holds no measure; false for a record without M values or too short for them.
bool GisShapeRecordMeasuresAreNoData(TGIS_ShapeType kind, TGIS_DimensionType dim,
                                     std::span<const std::uint8_t> body);

// Whether a point record's X or Y is NaN (written by some tools for a point not yet placed): such a
// record stands for no place and is read as a record without geometry, keeping its attributes, as
// other readers read it. False for other kinds and for a body too short for a point.
bool GisShapeRecordIsPointWithoutPlace(TGIS_ShapeType kind, std::span<const std::uint8_t> body);
