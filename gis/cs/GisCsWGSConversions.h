#pragma once

#include "gis/core/GisTypes.h"

// The by-value forms of the in-place conversions to and from WGS 84 that TSelf declares
// (ToWGS3D_Ref and FromWGS3D_Ref): for a 3D position on a copy, for a 2D one at height 0.
template <class TSelf>
class TGIS_CSWGSConversions
{
public:
  TGIS_Point ToWGS(const TGIS_Point &_ptg) const
  {
    TGIS_Point3D p{_ptg.X, _ptg.Y, 0, 0};
    Self().ToWGS3D_Ref(p);
    return {p.X, p.Y};
  }

  TGIS_Point FromWGS(const TGIS_Point &_ptg) const
  {
    TGIS_Point3D p{_ptg.X, _ptg.Y, 0, 0};
    Self().FromWGS3D_Ref(p);
    return {p.X, p.Y};
  }

  TGIS_Point3D ToWGS3D(const TGIS_Point3D &_ptg) const
  {
    TGIS_Point3D p = _ptg;
    Self().ToWGS3D_Ref(p);
    return p;
  }

  TGIS_Point3D FromWGS3D(const TGIS_Point3D &_ptg) const
  {
    TGIS_Point3D p = _ptg;
    Self().FromWGS3D_Ref(p);
    return p;
  }

private:
  const TSelf &Self() const { return static_cast<const TSelf &>(*this); }
};
