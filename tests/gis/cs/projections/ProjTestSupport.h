#pragma once

// Small helpers of the projection tests: working copies from the projection list and points in
// degrees.

#include "ProjFixtures.h"

#include "gis/cs/GisCsDatum.h"
#include "gis/cs/GisCsEllipsoid.h"
#include "gis/cs/GisCsProjList.h"

#include <memory>

// A working copy of the registration's prototype, on the datum of that code (0: the default datum).
inline std::unique_ptr<TGIS_CSProjAbstract> ProjCopy(int32_t _code, int32_t _datum = 0)
{
  const TGIS_CSProjAbstract *prototype = GisCSProjListInstance()->ByEPSG(_code);
  if (!prototype)
    return nullptr;
  std::unique_ptr<TGIS_CSProjAbstract> proj = prototype->CreateCopy();
  if (_datum != 0)
    proj->SetDatum(GisCSDatumListInstance()->ByEPSG(_datum));
  return proj;
}

inline TGIS_Point ProjForward(TGIS_CSProjAbstract &_proj, double _lon_deg, double _lat_deg)
{
  return _proj.Project(TGIS_Point{_lon_deg * Deg, _lat_deg * Deg});
}

// The inverse in degrees.
inline TGIS_Point ProjInverse(TGIS_CSProjAbstract &_proj, double _x, double _y)
{
  const TGIS_Point p = _proj.Unproject(TGIS_Point{_x, _y});
  return p.X == 1.7e308 ? p : TGIS_Point{p.X / Deg, p.Y / Deg};
}

inline bool IsProjMarker(const TGIS_Point &_p)
{
  return _p.X == 1.7e308 && _p.Y == 1.7e308;
}

inline double SemiMajorOf(const TGIS_CSProjAbstract &_proj)
{
  return _proj.Ellipsoid()->SemiMajor();
}
