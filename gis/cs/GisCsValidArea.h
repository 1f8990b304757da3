#pragma once

#include "gis/core/GisTypes.h"

#include "gis/core/GisGeosContext.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class TGIS_CSCoordinateSystem;

// The Error of an extent conversion in which no sample converted.
inline constexpr int32_t GIS_CS_ERROR_EXTENT = 103;

// The extent that sampled extents grow from, and what is left of it when nothing converted.
inline constexpr TGIS_Extent GIS_CS_GROWING_EXTENT{1.7e308, 1.7e308, -1.7e308, -1.7e308};

// A point of a valid area in WGS 84 radians and the same point in the system's own coordinates.
struct TGIS_CSAreaSample
{
  TGIS_Point WGS;
  TGIS_Point Projected;
};

// How an extent is converted: by its four corners (enough for a point, a line or a thin strip, and
// for an extent with an edge through the origin), by rays from the origin (an extent around the
// origin, which the corners would cut short), or by its outline cut to the valid area's boundary.
enum TGIS_CSExtentMethod {
  gisCSExtentByCorners,
  gisCSExtentByRays,
  gisCSExtentByBoundary,
};

// The part of the globe in which a projected system can represent points, as its extent conversions
// sample it: an origin at its centre and a WGS 84 extent around it (radians), both the projection's.
// A sample is good when it lies within the limit it is searched in and converts with the system's
// FromWGS and back with its ToWGS, each leaving Error at 0 and raising nothing (an exception counts
// as a failed sample and goes no further). Sampling sets the system's Error; the system sets it
// again after each extent.
//
// The boundary and the valid extent in the system's coordinates cost 72 ray searches each; they are
// made on first use and kept, as the system's parameters never change. One object serves one thread
// at a time, as its system does.
class TGIS_CSValidArea
{
public:
  TGIS_CSValidArea(TGIS_CSCoordinateSystem &_cs, const TGIS_Point &_origin_wgs, const TGIS_Extent &_extent_wgs);

  const TGIS_Point &OriginWGS() const { return FOriginWGS; }
  const TGIS_Extent &ExtentWGS() const { return FExtentWGS; }

  // The farthest good sample along the ray at _angle from the origin (radians; 0 points south, pi/2
  // east), within _limit and, when _projected_limit is given, with its projected point within that
  // extent. The search steps out 10 degrees at a time; a failed sample takes the step back and
  // halves it, down to 1e-7 radians, and no radius reaches 2 pi. Nothing when no sample is good.
  std::optional<TGIS_CSAreaSample> Ray(double _angle, const TGIS_Extent &_limit, const TGIS_Extent *_projected_limit);
  // The rays at 0, 5, ..., 355 degrees within the valid extent, those that found a sample, in that
  // order: at most 72 points, the first one due south of the origin.
  const std::vector<TGIS_CSAreaSample> &Boundary();
  // The valid extent in the system's coordinates.
  const TGIS_Extent &ExtentProjected();

  TGIS_CSExtentMethod MethodFromWGS(const TGIS_Extent &_extent) const;
  TGIS_CSExtentMethod MethodToWGS(const TGIS_Extent &_extent);

  // An extent in WGS 84 radians to the system's coordinates and back, each by the method above:
  // the extent of the samples that converted; nothing when none did.
  std::optional<TGIS_Extent> ExtentFromWGS(const TGIS_Extent &_extent);
  std::optional<TGIS_Extent> ExtentToWGS(const TGIS_Extent &_extent);

private:
  bool FromWGS(const TGIS_Point &_wgs, TGIS_Point &_projected);
  bool ToWGS(const TGIS_Point &_projected, TGIS_Point &_wgs);
  const TGIS_Point &OriginProjected();
  // The corner points of every part of the area the extent's densified outline shares with the
  // boundary (in WGS 84 radians, or in projected coordinates); none when they do not meet or the
  // engine fails.
  std::vector<TGIS_Point> BoundaryOverlap(const TGIS_Extent &_extent, bool _projected);
  // The extent of the points converted together into the system's coordinates (or into WGS 84),
  // those that did not convert left out; nothing when none did.
  std::optional<TGIS_Extent> ExtentOfRun(const std::vector<TGIS_Point> &_points, bool _to_wgs);
  // The boundary as the engine's polygon, repaired where the rays folded it over itself; nil for a
  // boundary of fewer than three points.
  const GEOSGeometry *BoundaryGeometry(bool _projected);
  // Whether the extent lies wholly inside a boundary that did not fold (false when unsure).
  bool BoundaryHoldsWholly(const TGIS_Extent &_extent, bool _projected);
  // Whether every sample within the WGS 84 limit converts, as far as the rays tell: the limit lies
  // inside the boundary, or inside the valid extent when every ray reached its outline.
  bool ConvertsThroughout(const TGIS_Extent &_limit);
  // The radial method within a limit that ConvertsThroughout: each ray's search tests the limit
  // alone and the samples it ends at are converted together, which gives the same samples as Ray
  // (a ray whose sample does not convert is searched again by Ray).
  std::optional<TGIS_Extent> RaysWithinConvertingLimit(const TGIS_Extent &_limit);
  // The radial method from WGS 84 within the limit (the valid extent cut to the extent).
  std::optional<TGIS_Extent> RaysFromWGS(const TGIS_Extent &_limit);
  // For a system that converts its axes apart, the extent of WGS 84 points lying in the valid
  // extent from the four with the extreme coordinates alone; nothing when the system does not, the
  // points are four or fewer, or an extreme one does not convert (the caller converts them all).
  std::optional<TGIS_Extent> ExtentOfExtremes(const std::vector<TGIS_Point> &_points);

  TGIS_CSCoordinateSystem &FCS;
  TGIS_Point FOriginWGS;
  TGIS_Extent FExtentWGS;
  std::optional<TGIS_Point> FOriginProjected;
  std::optional<std::vector<TGIS_CSAreaSample>> FBoundary;
  std::optional<TGIS_Extent> FExtentProjected;
  std::optional<TGIS_GeosGeometry> FBoundaryGeometry[2];
  // The boundary's points when they make a simple ring (empty when the engine had to repair it).
  std::vector<TGIS_Point> FSimpleRing[2];
  std::optional<bool> FRaysReachValidExtent;
  // The last limit searched by RaysFromWGS and what it gave.
  struct TRaysResult
  {
    TGIS_Extent Limit;
    std::optional<TGIS_Extent> Result;
  };
  std::optional<TRaysResult> FLastRays;
  // The boundaries prepared for the quick test that an outline lies wholly inside (most do).
  std::unique_ptr<const GEOSPreparedGeometry, void (*)(const GEOSPreparedGeometry *)> FBoundaryPrepared[2]{
      {nullptr, nullptr}, {nullptr, nullptr}};
};
