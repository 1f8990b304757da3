#pragma once

#include <cstdint>

// The enumerations every vector feature carries: its kind, its coordinate dimension, the lock
// levels of its geometry edits and the part codes of a multipatch. Values are stored in files and
// databases, so the numbers matter.

// The kind of a shape; the ordinal is what stored layers write (point 2 .. multipatch 7).
enum TGIS_ShapeType : std::uint8_t {
  gisShapeTypeUnknown,
  gisShapeTypeDeleted,
  gisShapeTypePoint,
  gisShapeTypeMultiPoint,
  gisShapeTypeArc,
  gisShapeTypePolygon,
  gisShapeTypeComplex,
  gisShapeTypeMultiPatch,
  gisShapeTypeNull,
};

// The coordinate dimension of a shape or layer. A Z array exists for XYZ and XYZM, an M array for
// XYM and XYZM; "unset" (also called "unknown" where dimensions are read from files) behaves as XY.
enum TGIS_DimensionType : std::uint8_t {
  gisDimensionUnset = 1,
  gisDimensionXY = 2,
  gisDimensionXYZ = 4,
  gisDimensionXYM = 8,
  gisDimensionXYZM = 16,
};
inline constexpr TGIS_DimensionType gisDimensionUnknown = gisDimensionUnset;

constexpr bool GisDimensionHasZ(TGIS_DimensionType dim)
{
  return dim == gisDimensionXYZ || dim == gisDimensionXYZM;
}

constexpr bool GisDimensionHasM(TGIS_DimensionType dim)
{
  return dim == gisDimensionXYM || dim == gisDimensionXYZM;
}

// A set of dimensions: bit n stands for the dimension of value n.
using TGIS_DimensionSet = std::uint32_t;

constexpr TGIS_DimensionSet GisDimensionSetOf(TGIS_DimensionType dim)
{
  return TGIS_DimensionSet(1) << unsigned(dim);
}

// Lock levels of a shape's geometry edits, in their order. Below gisLockProjection points are read
// and written in the viewer's coordinate system, from it up in the layer's.
enum TGIS_Lock : std::uint8_t {
  gisLockNone,
  gisLockExtent,
  gisLockProjection,
  gisLockInternal,
  gisLockInternal2,
};

// The part codes of a multipatch, 32 bits per part in its geometry block.
enum TGIS_PartType : std::int32_t {
  gisPartTypeTriangleStrip,
  gisPartTypeTriangleFan,
  gisPartTypeOuterRing,
  gisPartTypeInnerRing,
  gisPartTypeFirstRing,
  gisPartTypeRing,
  gisPartTypeTriangle,
};

constexpr bool GisIsKnownPartType(std::int32_t code)
{
  return code >= gisPartTypeTriangleStrip && code <= gisPartTypeTriangle;
}

// How much of a shape must lie inside an area for a spatial test to pass.
enum TGIS_InsideType : std::uint8_t {
  gisInsideTypeFull,
  gisInsideTypeCentroid,
  gisInsideTypePartial,
};
