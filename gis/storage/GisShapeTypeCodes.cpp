/*
 * Translates between shapefile type codes and the kind and dimension used elsewhere, by linear
 * search in two constant tables. Reading looks for a row by code, writing finds a row by kind and
 * picks one of its columns, so a code added to one table needs its counterpart in the other.
 */
#include "gis/storage/GisShapeTypeCodes.h"

#include <array>

namespace {

constexpr std::array<TGIS_ShapeTypeCode, 13> shapeTypeCodes{{
    {1, gisShapeTypePoint, gisDimensionXY},
    {3, gisShapeTypeArc, gisDimensionXY},
    {5, gisShapeTypePolygon, gisDimensionXY},
    {8, gisShapeTypeMultiPoint, gisDimensionXY},
    {11, gisShapeTypePoint, gisDimensionXYZM},
    {13, gisShapeTypeArc, gisDimensionXYZM},
    {15, gisShapeTypePolygon, gisDimensionXYZM},
    {18, gisShapeTypeMultiPoint, gisDimensionXYZM},
    {21, gisShapeTypePoint, gisDimensionXYM},
    {23, gisShapeTypeArc, gisDimensionXYM},
    {25, gisShapeTypePolygon, gisDimensionXYM},
    {28, gisShapeTypeMultiPoint, gisDimensionXYM},
    {31, gisShapeTypeMultiPatch, gisDimensionXYZM},
}};

// Codes written, by kind: plain, with Z (and M), with M alone.
struct WrittenCodes
{
  TGIS_ShapeType Kind;
  std::int32_t Plain;
  std::int32_t WithZ;
  std::int32_t WithM;
};

// The multipatch row repeats 31, so its answer does not depend on the dimension.
constexpr std::array<WrittenCodes, 5> writtenCodes{{
    {gisShapeTypePoint, 1, 11, 21},
    {gisShapeTypeMultiPoint, 8, 18, 28},
    {gisShapeTypeArc, 3, 13, 23},
    {gisShapeTypePolygon, 5, 15, 25},
    {gisShapeTypeMultiPatch, 31, 31, 31},
}};

} // namespace

std::span<const TGIS_ShapeTypeCode> GisShapeTypeCodes()
{
  return shapeTypeCodes;
}

TGIS_ShapeTypeCode GisShapeTypeFromCode(std::int32_t code)
{
  for (const TGIS_ShapeTypeCode &entry : shapeTypeCodes)
    if (entry.Code == code)
      return entry;
  return {code, gisShapeTypeUnknown, gisDimensionUnknown};
}

std::int32_t GisShapeTypeToCode(TGIS_ShapeType kind, TGIS_DimensionType dim)
{
  for (const WrittenCodes &entry : writtenCodes) {
    if (entry.Kind != kind)
      continue;
    // Z is tested before M because XYZM has both: an arc in XYZM or XYZ gives 13, in XYM 23, in XY
    // 3.
    if (GisDimensionHasZ(dim))
      return entry.WithZ;
    return dim == gisDimensionXYM ? entry.WithM : entry.Plain;
  }
  return 1;
}
