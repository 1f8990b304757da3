/*
 * Builds the shared grid header as one string, with a single cell size for both axes.
 */
#include "gis/raster/GisGridFileHeader.h"

#include "gis/core/GisUtilsNumbers.h"

QString GisGridFileHeader(int32_t _width, int32_t _height, const TGIS_Extent &_extent, double _noData)
{
  // Only the width counts: 100 units over 400 columns give 0.25.
  const double cellSize = (_extent.XMax - _extent.XMin) / _width;
  return QStringLiteral("NCOLS        %1\r\nNROWS        %2\r\nXLLCORNER    %3\r\nYLLCORNER    %4\r\n"
                        "CELLSIZE     %5\r\nNODATA_VALUE %6")
      .arg(_width)
      .arg(_height)
      .arg(GisFloatToStrDot(_extent.XMin), GisFloatToStrDot(_extent.YMin), GisFloatToStrDot(cellSize).left(15),
           GisFloatToStrDot(_noData));
}
