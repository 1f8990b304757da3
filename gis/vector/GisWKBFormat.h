#pragma once

#include "gis/core/GisShapeTypes.h"

#include <cstdint>

// The type word of well-known binary: the ISO code (base code 1 to 7 plus 1000 for Z, 2000 for
// M, 3000 for both) and, in the extended form, flag bits for Z, M and a following SRID.

inline constexpr std::uint32_t GisWkbFlagZ = 0x80000000u;
inline constexpr std::uint32_t GisWkbFlagM = 0x40000000u;
inline constexpr std::uint32_t GisWkbFlagSRID = 0x20000000u;
inline constexpr std::uint32_t GisWkbCodeMask = 0x1FFFFFFFu;

enum TGIS_WkbBaseCode : std::uint32_t
{
  gisWkbPoint = 1,
  gisWkbLineString = 2,
  gisWkbPolygon = 3,
  gisWkbMultiPoint = 4,
  gisWkbMultiLineString = 5,
  gisWkbMultiPolygon = 6,
  gisWkbGeometryCollection = 7,
};

// The ISO code offset of a dimension: XY and unknown 0, XYZ 1000, XYM 2000, XYZM 3000.
constexpr std::uint32_t GisWkbDimensionOffset(TGIS_DimensionType dim)
{
  switch (dim) {
  case gisDimensionXYZ:
    return 1000;
  case gisDimensionXYM:
    return 2000;
  case gisDimensionXYZM:
    return 3000;
  default:
    return 0;
  }
}

constexpr TGIS_DimensionType GisWkbDimensionOfCode(std::uint32_t isoCode)
{
  switch (isoCode / 1000) {
  case 1:
    return gisDimensionXYZ;
  case 2:
    return gisDimensionXYM;
  case 3:
    return gisDimensionXYZM;
  default:
    return gisDimensionXY;
  }
}

// Bytes of one vertex: X and Y, then Z and M where the dimension has them.
constexpr std::uint32_t GisWkbVertexSize(TGIS_DimensionType dim)
{
  return 16 + (GisDimensionHasZ(dim) ? 8 : 0) + (GisDimensionHasM(dim) ? 8 : 0);
}
