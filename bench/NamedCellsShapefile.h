#pragma once

#include "bench/OgrCellsShapefile.h"

#include <QString>
#include <QTemporaryDir>

#include <cstdint>

// The shapefile of the attribute-grid benchmarks: 200,000 polygons of 9 vertices with the fields
// VALUE, NAME and CODE, written by GDAL on first use into a folder that lives as long as the program.
constexpr std::int32_t NamedCellsPolygonCount = 200000;

inline const QString &NamedCellsShapefile()
{
  static QTemporaryDir dir;
  static const QString path = [] {
    const QString shp = dir.filePath(QStringLiteral("named_cells.shp"));
    WriteOgrCellsShapefile(shp, NamedCellsPolygonCount, 9, true);
    return shp;
  }();
  return path;
}
