/*
 * Throws the geometry readers' parse error with its localized text and position, optionally
 * wrapping the failure behind it.
 */
#include "gis/vector/GisGeometryParseError.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"

#include <limits>

namespace {

std::int32_t ReportedPosition(std::int64_t position)
{
  // Caps the position before narrowing to 32 bits: 3000000000 is reported as 2147483647 rather
  // than wrapping to a negative number.
  return position > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                             : std::int32_t(position);
}

} // namespace

void GisRaiseGeometryParseError(std::int64_t position)
{
  throw EGIS_Exception(GisLocalizedText(GIS_RSX_ERR_GEOMETRYTEXT_PARSE), QString(), ReportedPosition(position));
}

void GisRaiseGeometryParseError(std::int64_t position, const Exception &inner)
{
  throw EGIS_Exception(GisLocalizedText(GIS_RSX_ERR_GEOMETRYTEXT_PARSE), inner, QString(), ReportedPosition(position));
}
