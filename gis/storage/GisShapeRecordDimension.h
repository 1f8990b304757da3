#pragma once

#include "gis/core/GisShapeTypes.h"

#include <cstdint>
#include <span>

// What a record of a Z type really holds. Writers leave out the M block (and some the Z block) of
// records whose type declares both, so the body's length after its points decides: XYZM when it
// reaches into the M block, XYZ when it reaches into the Z block only, else XY. The body is the
// record after its type code; a body too short for its own counts keeps XYZM, and the shape's
// block check then refuses it.
TGIS_DimensionType GisShapeRecordDimension(TGIS_ShapeType kind, std::span<const std::uint8_t> body);
