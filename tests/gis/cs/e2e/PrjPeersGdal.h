#pragma once

#include "tests/gis/cs/e2e/CatalogueGolden.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

// GDAL's OSR as a peer that reads our .prj files and writes its own ESRI texts (the .prj check of the
// catalogue links GDAL's C library for it).

struct TPrjGdalPoint
{
  bool Converted = false;
  double X = 0, Y = 0;  // in the text's linear unit
};

class TPrjGdal
{
public:
  // GDAL's messages are kept for the failures the test reports, not printed.
  TPrjGdal();
  ~TPrjGdal();
  TPrjGdal(const TPrjGdal &) = delete;
  TPrjGdal &operator=(const TPrjGdal &) = delete;

  // Reads the .prj file as GDAL reads a shapefile's (OSRImportFromESRI on its lines) and projects the
  // points (Greenwich degrees) from the text's own geographic system, east and north first; false,
  // with GDAL's message, when GDAL cannot read the text or convert with it.
  bool ProjectFromPrj(const QString &_path, const std::vector<TGoldenPoint> &_points,
                      std::vector<TPrjGdalPoint> &_projected, std::string &_error) const;
  // GDAL's ESRI text (FORMAT=WKT1_ESRI) of the EPSG code; empty, with GDAL's message, when it writes none.
  QString EsriText(int32_t _code, std::string &_error) const;
  // Opens the shapefile with GDAL's vector API, whose shapefile reader (that of ogr2ogr and QGIS)
  // takes the layer's system from the .prj beside it, and brings the point (in the layer's system)
  // to EPSG:4326 with that system, longitude first; false, with GDAL's message, when it cannot.
  bool ToWgs84ThroughShapefile(const QString &_shp, double _x, double _y, double &_lon, double &_lat,
                               std::string &_error) const;
};
