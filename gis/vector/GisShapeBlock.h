#pragma once

#include "gis/core/GisShapeTypes.h"

#include <cstddef>
#include <cstdint>

struct TGIS_GeometryBlock;

// The layout of a geometry block (a shapefile record body after its type word, or a shape byte
// array): offsets of its fixed fields and a check of a block against its own counts.

inline constexpr std::size_t GisBlockBoxSize = 32;
// Multipoint: box, point count, points.
inline constexpr std::size_t GisBlockMultiPointHeader = 36;
// Arc, polygon, multipatch: box, part count, point count, part offsets from here.
inline constexpr std::size_t GisBlockPartTableStart = 40;
inline constexpr std::size_t GisBlockNumPartsAt = 32;
inline constexpr std::size_t GisBlockNumPointsAt = 36;
inline constexpr std::size_t GisBlockMultiPointCountAt = 32;
// A Z or M block starts with its minimum and maximum.
inline constexpr std::size_t GisBlockRangeSize = 16;

// Whether the kind keeps a part table (arc, polygon, multipatch).
constexpr bool GisKindHasPartTable(TGIS_ShapeType type)
{
  return type == gisShapeTypeArc || type == gisShapeTypePolygon || type == gisShapeTypeMultiPatch;
}

// Checks, before anything points into the block, that its counts are not negative, its part
// offsets start at 0, never decrease and stay within the points, and that the header, part
// types, points and the Z and M blocks its dimension asks for lie inside the block (sizes computed
// in 64 bits; bytes after them are allowed). Raises the wrong-format error naming the block's
// source otherwise.
void GisCheckGeometryBlock(TGIS_ShapeType type, TGIS_DimensionType dim, const TGIS_GeometryBlock &block);
