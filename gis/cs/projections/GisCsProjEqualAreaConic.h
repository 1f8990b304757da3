#pragma once

#include "gis/cs/GisCsProjections.h"

// Albers' equal-area cone, secant at two standard parallels (tangent when they are equal), on the
// ellipsoid through the authalic q function and on the sphere.
class TGIS_CSProjAlbers : public TGIS_CSProjAbstract
{
public:
  TGIS_CSProjAlbers(int32_t _epsg, const QString &_wkt);

  std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const override;
  void Project3D_Ref(TGIS_Point3D &_ptg) override;
  void Unproject3D_Ref(TGIS_Point3D &_ptg) override;

protected:
  TGIS_CSProjAlbers(int32_t _epsg, const QString &_wkt, TDeferSetup);
  void SetupConstants() override;

  double Q_phi1 = 0;
  double Q_phi2 = 0;
  double Q_n = 0;
  // Twice the cone constant (sphere).
  double Q_n2 = 0;
  double Q_c = 0;
  // 1 / n.
  double Q_dd = 0;
  double Q_rho0 = 0;
  // The q value of the pole (ellipsoid).
  double Q_ec = 0;
  TGIS_CSProjMeridianCoefficients Q_en{};
};

// Lambert's equal-area cone: the Albers cone whose second standard parallel is the pole of the
// hemisphere that StandardParallel_2 points to (north for 0 and above).
class TGIS_CSProjLambert final : public TGIS_CSProjAlbers
{
public:
  TGIS_CSProjLambert(int32_t _epsg, const QString &_wkt);

  std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const override;

protected:
  void SetupConstants() override;
};

// The equidistant cone: true distances along the meridians, secant at two standard parallels.
class TGIS_CSProjEquidistantConic final : public TGIS_CSProjAbstract
{
public:
  TGIS_CSProjEquidistantConic(int32_t _epsg, const QString &_wkt);

  std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const override;
  void Project3D_Ref(TGIS_Point3D &_ptg) override;
  void Unproject3D_Ref(TGIS_Point3D &_ptg) override;

protected:
  void SetupConstants() override;

  double Q_phi1 = 0;
  double Q_phi2 = 0;
  double Q_n = 0;
  double Q_c = 0;
  double Q_rho0 = 0;
  TGIS_CSProjMeridianCoefficients Q_en{};
};
