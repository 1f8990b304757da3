/*
 * Checks a raw geometry block before pointers are set into it, so that later reads can rely on its
 * counts. Each kind of shape first proves that its fixed header is present, then reads the counts
 * from it, and then compares the size they imply with the real one. Every failure ends in the same
 * error.
 */
#include "gis/vector/GisShapeBlock.h"

#include "gis/core/GisException.h"
#include "gis/core/GisRawBytes.h"
#include "gis/core/GisResource.h"
#include "gis/vector/GisShape.h"

namespace {

[[noreturn]] void raiseBadBlock(const TGIS_GeometryBlock &block)
{
  throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEBADFORMAT), block.Source.toString(), 0);
}

// Bytes of the Z and M blocks that a reader of this dimension takes from the block.
std::int64_t valueBlocksSize(TGIS_DimensionType dim, std::int64_t points)
{
  // The range and the values count together: 4 points need 16 + 32 = 48 bytes, and XYZM needs that
  // twice.
  const std::int64_t one = std::int64_t(GisBlockRangeSize) + 8 * points;
  return (GisDimensionHasZ(dim) ? one : 0) + (GisDimensionHasM(dim) ? one : 0);
}

} // namespace

void GisCheckGeometryBlock(TGIS_ShapeType type, TGIS_DimensionType dim, const TGIS_GeometryBlock &block)
{
  const std::int64_t size = std::int64_t(block.Bytes.size());
  const std::uint8_t *data = block.Bytes.data();
  if (data == nullptr)
    raiseBadBlock(block);

  if (type == gisShapeTypePoint) {
    // X, Y, then Z (XYZ, XYZM) and M (XYM, XYZM), one double each.
    const std::int64_t need = 16 + (GisDimensionHasZ(dim) ? 8 : 0) + (GisDimensionHasM(dim) ? 8 : 0);
    if (size < need)
      raiseBadBlock(block);
    return;
  }

  if (type == gisShapeTypeMultiPoint) {
    if (size < std::int64_t(GisBlockMultiPointHeader))
      raiseBadBlock(block);
    const std::int64_t points = GisRawInt32(data + GisBlockMultiPointCountAt);
    if (points < 0)
      raiseBadBlock(block);
    // For example two XYM points need 36 + 32 + 16 + 16 = 100 bytes.
    if (size < std::int64_t(GisBlockMultiPointHeader) + 16 * points + valueBlocksSize(dim, points))
      raiseBadBlock(block);
    return;
  }

  if (!GisKindHasPartTable(type))
    raiseBadBlock(block);
  if (size < std::int64_t(GisBlockPartTableStart))
    raiseBadBlock(block);
  const std::int64_t parts = GisRawInt32(data + GisBlockNumPartsAt);
  const std::int64_t points = GisRawInt32(data + GisBlockNumPointsAt);
  if (parts < 0 || points < 0)
    raiseBadBlock(block);
  // Only a multipatch has a second table, with 4 bytes per part.
  const std::int64_t partTypes = type == gisShapeTypeMultiPatch ? 4 * parts : 0;
  const std::int64_t need =
      std::int64_t(GisBlockPartTableStart) + 4 * parts + partTypes + 16 * points + valueBlocksSize(dim, points);
  // This has to pass before the loop, which reads the part table. A polygon in XYZ with one part
  // and 4 points needs 40 + 4 + 64 + 48 = 156 bytes.
  if (size < need)
    raiseBadBlock(block);
  std::int32_t previous = 0;
  for (std::int64_t part = 0; part < parts; ++part) {
    const std::int32_t offset = GisRawInt32(data + GisBlockPartTableStart + 4 * part);
    // Equal neighbours are accepted and stand for an empty part, as does a last offset equal to
    // the point count.
    if ((part == 0 && offset != 0) || offset < previous || offset > points)
      raiseBadBlock(block);
    previous = offset;
  }
}
