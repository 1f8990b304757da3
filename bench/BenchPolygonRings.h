/*
 * The first call builds one flat vertex list, and later calls return the same one. No separators
 * are stored: ring n starts at index n * 25.
 */
#pragma once

#include "gis/core/GisPointsAndExtents.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

// The polygons the writing benchmarks write: 200,000 rings of 25 vertices (5,000,000 in all),
// clockwise and closed, one after the other, the same in every run.
constexpr std::int32_t BenchPolygonCount = 200000;
constexpr std::int32_t BenchPolygonVertices = 25;

inline const std::vector<TGIS_Point> &BenchPolygonRings()
{
  static const std::vector<TGIS_Point> rings = [] {
    std::vector<TGIS_Point> points;
    points.reserve(std::size_t(BenchPolygonCount) * BenchPolygonVertices);
    std::mt19937 random(23);
    std::uniform_real_distribution<double> centre(-170, 170);
    std::uniform_real_distribution<double> radius(0.01, 0.5);
    for (std::int32_t index = 0; index < BenchPolygonCount; ++index) {
      const double cx = centre(random);
      // Halving keeps centres within 85 degrees of zero, so with the radius no vertex passes 85.5.
      const double cy = centre(random) / 2;
      const double r = radius(random);
      const std::size_t first = points.size();
      for (std::int32_t vertex = 0; vertex < BenchPolygonVertices - 1; ++vertex) {
        // The minus sign makes the ring clockwise with y upwards: 24 steps of 15 degrees, vertex 6
        // lying straight below the centre.
        const double angle = -2 * std::numbers::pi * vertex / (BenchPolygonVertices - 1);
        points.push_back({cx + r * std::cos(angle), cy + r * std::sin(angle)});
      }
      // Copying the first vertex closes the ring exactly, free of cosine and sine rounding.
      points.push_back(points[first]);
    }
    return points;
  }();
  return rings;
}
