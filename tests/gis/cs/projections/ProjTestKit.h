#pragma once

// Small helpers of the projection tests: a working copy from the list, points in degrees.

#include "ProjFixtures.h"

#include "gis/cs/GisCsDatum.h"
#include "gis/cs/GisCsProjList.h"

#include <cmath>
#include <memory>

// A working copy of the list entry of _code on the datum _datum (6030: the WGS 84 ellipsoid).
inline std::unique_ptr<TGIS_CSProjAbstract> CopyOfProjection(int32_t _code, int32_t _datum = 6030)
{
  const TGIS_CSProjAbstract *prototype = GisCSProjListInstance()->ByEPSG(_code);
  if (!prototype)
    return nullptr;
  auto proj = prototype->CreateCopy();
  proj->SetDatum(GisCSDatumListInstance()->ByEPSG(_datum));
  return proj;
}

inline TGIS_Point ForwardDeg(TGIS_CSProjAbstract &_proj, double _lon_deg, double _lat_deg)
{
  return _proj.Project(TGIS_Point{_lon_deg * Deg, _lat_deg * Deg});
}

// The geographic result in degrees (the marker stays as it is).
inline TGIS_Point InverseDeg(TGIS_CSProjAbstract &_proj, double _x, double _y)
{
  const TGIS_Point p = _proj.Unproject(TGIS_Point{_x, _y});
  if (p.X == GIS_CS_PROJ_MARKER)
    return p;
  return {p.X / Deg, p.Y / Deg};
}

inline bool IsProjMarker(const TGIS_Point &_p)
{
  return _p.X == GIS_CS_PROJ_MARKER && _p.Y == GIS_CS_PROJ_MARKER;
}

// Degrees, minutes and seconds.
inline constexpr double Dms(double _d, double _m, double _s)
{
  return _d < 0 ? _d - _m / 60 - _s / 3600 : _d + _m / 60 + _s / 3600;
}
