#include "gis/storage/GisShapeRecordDimension.h"

#include "gis/core/GisRawBytes.h"
#include "gis/vector/GisShapeBlock.h"

#include <cmath>

namespace {

// Below this, the format takes an M value for "no data".
constexpr double GisShapefileNoDataMeasure = -1e38;

} // namespace

TGIS_DimensionType GisShapeRecordDimension(TGIS_ShapeType kind, TGIS_DimensionType declared,
                                           std::span<const std::uint8_t> body)
{
  if (declared != gisDimensionXYZM && declared != gisDimensionXYM)
    return declared;
  const std::int64_t length = std::int64_t(body.size());
  // A: the bytes up to the start of the first value block's values (Z, or M for an M type); B:
  // the bytes of those values.
  std::int64_t before = 0;
  std::int64_t values = 0;
  if (kind == gisShapeTypePoint) {
    before = 16;
    values = 8;
  } else if (kind == gisShapeTypeMultiPoint) {
    if (length < std::int64_t(GisBlockMultiPointHeader))
      return declared;
    const std::int64_t points = GisRawInt32(body.data() + GisBlockMultiPointCountAt);
    before = 16 * points + 52;
    values = 8 * points;
  } else if (GisKindHasPartTable(kind)) {
    if (length < std::int64_t(GisBlockPartTableStart))
      return declared;
    const std::int64_t parts = GisRawInt32(body.data() + GisBlockNumPartsAt);
    const std::int64_t points = GisRawInt32(body.data() + GisBlockNumPointsAt);
    // A multipatch also carries a part type per part; its bound is 60, not 56, as the format's
    // own readers take it.
    before = kind == gisShapeTypeMultiPatch ? 8 * parts + 16 * points + 60 : 4 * parts + 16 * points + 56;
    values = 8 * points;
  } else {
    return declared;
  }
  if (declared == gisDimensionXYM)
    return before < length ? gisDimensionXYM : gisDimensionXY;
  if (before + values < length)
    return gisDimensionXYZM;
  if (before < length)
    return gisDimensionXYZ;
  return gisDimensionXY;
}

bool GisShapeRecordMeasuresAreNoData(TGIS_ShapeType kind, TGIS_DimensionType dim,
                                     std::span<const std::uint8_t> body)
{
  if (!GisDimensionHasM(dim))
    return false;
  const std::int64_t length = std::int64_t(body.size());
  const std::int64_t zBlock = GisDimensionHasZ(dim) ? 1 : 0;
  // Where the M values start and how many there are.
  std::int64_t at = 0;
  std::int64_t count = 0;
  if (kind == gisShapeTypePoint) {
    at = 16 + 8 * zBlock;
    count = 1;
  } else if (kind == gisShapeTypeMultiPoint) {
    if (length < std::int64_t(GisBlockMultiPointHeader))
      return false;
    count = GisRawInt32(body.data() + GisBlockMultiPointCountAt);
    at = 36 + 16 * count + zBlock * (16 + 8 * count) + 16;
  } else if (GisKindHasPartTable(kind)) {
    if (length < std::int64_t(GisBlockPartTableStart))
      return false;
    const std::int64_t parts = GisRawInt32(body.data() + GisBlockNumPartsAt);
    count = GisRawInt32(body.data() + GisBlockNumPointsAt);
    const std::int64_t partTable = (kind == gisShapeTypeMultiPatch ? 8 : 4) * parts;
    at = 40 + partTable + 16 * count + zBlock * (16 + 8 * count) + 16;
  } else {
    return false;
  }
  if (count <= 0 || at < 0 || at + 8 * count > length)
    return false;
  for (std::int64_t point = 0; point < count; ++point)
    if (!(GisRawDouble(body.data() + at + 8 * point) < GisShapefileNoDataMeasure))
      return false;
  return true;
}

bool GisShapeRecordIsPointWithoutPlace(TGIS_ShapeType kind, std::span<const std::uint8_t> body)
{
  return kind == gisShapeTypePoint && body.size() >= 16 &&
         (std::isnan(GisRawDouble(body.data())) || std::isnan(GisRawDouble(body.data() + 8)));
}
