#pragma once

#include "gis/cs/GisCsProjections.h"

// The normal-aspect conformal cylinder on the ellipsoid or the sphere. One class serves the
// one-parallel form (a scale factor) and the two-parallel form (a standard parallel); a scale
// factor other than 1 wins.
class TGIS_CSProjMercator : public TGIS_CSProjAbstract
{
public:
  TGIS_CSProjMercator(int32_t _epsg, const QString &_wkt);

  std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const override;
  void Project3D_Ref(TGIS_Point3D &_ptg) override;
  void Unproject3D_Ref(TGIS_Point3D &_ptg) override;
  // X is the scale times the longitude from the central meridian, Y grows with the latitude alone.
  bool ProjectsAxesApart() const override { return !bParamsModified && P_k0 > 0; }

protected:
  TGIS_CSProjMercator(int32_t _epsg, const QString &_wkt, TDeferSetup);
  void SetupConstants() override;

  // The axes of the ellipsoid to work on instead of the datum's; both 0 for the datum's.
  double semiMajor = 0;
  double semiMinor = 0;
};

// The "web" Mercator: always on the sphere whose radius is the datum's semi-major axis.
class TGIS_CSProjMercator_1SP_Spherical final : public TGIS_CSProjMercator
{
public:
  TGIS_CSProjMercator_1SP_Spherical(int32_t _epsg, const QString &_wkt);

  std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const override;

protected:
  void SetupConstants() override;
};

// Miller's cylinder, on the sphere of radius P_a.
class TGIS_CSProjMillerCylindrical final : public TGIS_CSProjAbstract
{
public:
  TGIS_CSProjMillerCylindrical(int32_t _epsg, const QString &_wkt);

  std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const override;
  void Project3D_Ref(TGIS_Point3D &_ptg) override;
  void Unproject3D_Ref(TGIS_Point3D &_ptg) override;

protected:
  void SetupConstants() override;
};
