#pragma once

// Points for the projection benchmarks: a million random geographic points (radians) in a window,
// the same on every run, and their projection by one of ours.

#include "gis/core/GisTypes.h"
#include "gis/cs/GisCsProjections.h"

#include <cstddef>
#include <numbers>
#include <random>
#include <vector>

inline constexpr std::size_t ProjBenchPointCount = 1000000;

inline std::vector<TGIS_Point3D> ProjBenchPoints(double _lon_min_deg, double _lon_max_deg, double _lat_min_deg,
                                                 double _lat_max_deg)
{
  constexpr double deg = std::numbers::pi / 180;
  std::mt19937_64 random(42);
  std::uniform_real_distribution<double> lon(_lon_min_deg, _lon_max_deg), lat(_lat_min_deg, _lat_max_deg);
  std::vector<TGIS_Point3D> points(ProjBenchPointCount);
  for (TGIS_Point3D &p : points)
    p = {lon(random) * deg, lat(random) * deg, 0, 0};
  return points;
}

inline std::vector<TGIS_Point3D> ProjBenchProjected(TGIS_CSProjAbstract &_proj, std::vector<TGIS_Point3D> _points)
{
  for (TGIS_Point3D &p : _points)
    _proj.Project3D_Ref(p);
  return _points;
}
