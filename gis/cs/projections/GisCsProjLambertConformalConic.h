#pragma once

#include "gis/cs/GisCsProjections.h"

// Lambert's conformal cone with two standard parallels (tangent when they are equal), on the
// ellipsoid and the sphere.
class TGIS_CSProjLambertConformalConic : public TGIS_CSProjAbstract
{
public:
  TGIS_CSProjLambertConformalConic(int32_t _epsg, const QString &_wkt);

  std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const override;
  void Project3D_Ref(TGIS_Point3D &_ptg) override;
  void Unproject3D_Ref(TGIS_Point3D &_ptg) override;

protected:
  TGIS_CSProjLambertConformalConic(int32_t _epsg, const QString &_wkt, TDeferSetup);
  void SetupConstants() override;

  double Q_phi1 = 0;
  double Q_phi2 = 0;
  double Q_n = 0;
  double Q_c = 0;
  double Q_rho0 = 0;
  // 1, or -1 when eastings grow westwards.
  double Q_west = 1;
};

// The cone tangent at the latitude of origin, with a scale factor there.
class TGIS_CSProjLambertConformalConic_1SP : public TGIS_CSProjLambertConformalConic
{
public:
  TGIS_CSProjLambertConformalConic_1SP(int32_t _epsg, const QString &_wkt);

  std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const override;

protected:
  TGIS_CSProjLambertConformalConic_1SP(int32_t _epsg, const QString &_wkt, TDeferSetup);
  void SetupConstants() override;
};

// The one-parallel cone with eastings growing westwards from the false easting.
class TGIS_CSProjLambertConformalConicWestOriented final : public TGIS_CSProjLambertConformalConic_1SP
{
public:
  TGIS_CSProjLambertConformalConicWestOriented(int32_t _epsg, const QString &_wkt);

  std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const override;

protected:
  void SetupConstants() override;
};
