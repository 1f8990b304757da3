#pragma once

#include "gis/core/GisShapeTypes.h"

#include <cstdint>
#include <span>

// The type codes of shapefile main and index files: each code stands for a shape kind and the
// dimension its records declare (the Z kinds declare Z and M; whether a record really carries M is
// for its reader to find out).

struct TGIS_ShapeTypeCode
{
  std::int32_t Code;
  TGIS_ShapeType Kind;
  TGIS_DimensionType Dimension;
};

// The code of a file whose records are all null records: rows without geometry.
constexpr std::int32_t GisShapeTypeNullCode = 0;

// Every code a file may declare, with its kind and dimension.
std::span<const TGIS_ShapeTypeCode> GisShapeTypeCodes();

// The kind and dimension of a code read from a file; 0 and every unknown code give
// gisShapeTypeUnknown with gisDimensionUnknown.
TGIS_ShapeTypeCode GisShapeTypeFromCode(std::int32_t code);

// The code written for a kind and dimension: XYZ and XYZM give the Z code, XYM the M code, any other
// dimension the plain code; a multipatch is always 31 and any kind without records of its own 1.
std::int32_t GisShapeTypeToCode(TGIS_ShapeType kind, TGIS_DimensionType dim);
