#include "gis/storage/GisShapeRecordDimension.h"

#include "gis/core/GisRawBytes.h"
#include "gis/vector/GisShapeBlock.h"

TGIS_DimensionType GisShapeRecordDimension(TGIS_ShapeType kind, std::span<const std::uint8_t> body)
{
  const std::int64_t length = std::int64_t(body.size());
  // A: the bytes up to the start of the Z values; B: the bytes of the Z values.
  std::int64_t before = 0;
  std::int64_t values = 0;
  if (kind == gisShapeTypePoint) {
    before = 16;
    values = 8;
  } else if (kind == gisShapeTypeMultiPoint) {
    if (length < std::int64_t(GisBlockMultiPointHeader))
      return gisDimensionXYZM;
    const std::int64_t points = GisRawInt32(body.data() + GisBlockMultiPointCountAt);
    before = 16 * points + 52;
    values = 8 * points;
  } else if (GisKindHasPartTable(kind)) {
    if (length < std::int64_t(GisBlockPartTableStart))
      return gisDimensionXYZM;
    const std::int64_t parts = GisRawInt32(body.data() + GisBlockNumPartsAt);
    const std::int64_t points = GisRawInt32(body.data() + GisBlockNumPointsAt);
    // A multipatch also carries a part type per part; its bound is 60, not 56, as the format's
    // own readers take it.
    before = kind == gisShapeTypeMultiPatch ? 8 * parts + 16 * points + 60 : 4 * parts + 16 * points + 56;
    values = 8 * points;
  } else {
    return gisDimensionXYZM;
  }
  if (before + values < length)
    return gisDimensionXYZM;
  if (before < length)
    return gisDimensionXYZ;
  return gisDimensionXY;
}
