#pragma once

#include "gis/cs/GisCsProjected.h"

#include <limits>
#include <memory>
#include <numbers>

// Projected systems made with the constructor, with the definitions the EPSG dataset gives them.

inline constexpr double ProjDeg = std::numbers::pi / 180;

// Every parameter not given.
inline TGIS_CSProjParameters NoProjParameters()
{
  constexpr double n = std::numeric_limits<double>::quiet_NaN();
  return {n, n, n, n, n, n, n, 0, n, n, n, n, n, n, n, n, n, n, n};
}

// A transverse Mercator zone: central meridian (degrees), false easting and northing (metres), scale.
inline TGIS_CSProjParameters TransverseMercatorParameters(double _central_meridian, double _false_easting,
                                                          double _false_northing, double _scale)
{
  TGIS_CSProjParameters p = NoProjParameters();
  p.CentralMeridian = _central_meridian * ProjDeg;
  p.LatitudeOfOrigin = 0;
  p.FalseEasting = _false_easting;
  p.FalseNorthing = _false_northing;
  p.ScaleFactor = _scale;
  return p;
}

// EPSG 32633, WGS 84 / UTM zone 33N.
inline std::unique_ptr<TGIS_CSProjectedCoordinateSystem> MakeUtm33N()
{
  return std::make_unique<TGIS_CSProjectedCoordinateSystem>(32633, QStringLiteral("WGS_84_UTM_zone_33N"), 4326, 9001,
                                                            9807, TransverseMercatorParameters(15, 500000, 0, 0.9996));
}

// EPSG 3857, WGS 84 / Pseudo-Mercator.
inline std::unique_ptr<TGIS_CSProjectedCoordinateSystem> MakeWebMercator()
{
  TGIS_CSProjParameters p = NoProjParameters();
  p.ScaleFactor = 1;
  return std::make_unique<TGIS_CSProjectedCoordinateSystem>(3857, QStringLiteral("WGS_84_Pseudo_Mercator"), 4326, 9001,
                                                            1024, p);
}
