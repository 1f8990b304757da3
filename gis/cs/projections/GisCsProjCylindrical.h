#pragma once

#include "gis/cs/GisCsProjections.h"

// Cassini-Soldner: the transverse aspect of the plate carree, as a series on the ellipsoid and in
// closed form on the sphere.
class TGIS_CSProjCassini final : public TGIS_CSProjAbstract
{
public:
  TGIS_CSProjCassini(int32_t _epsg, const QString &_wkt);

  std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const override;
  void Project3D_Ref(TGIS_Point3D &_ptg) override;
  void Unproject3D_Ref(TGIS_Point3D &_ptg) override;

protected:
  void SetupConstants() override;

  // The meridian arc of the latitude of origin.
  double Q_m0 = 0;
  TGIS_CSProjMeridianCoefficients Q_en{};
};

// The central (perspective) cylinder, on the sphere of radius P_a.
class TGIS_CSProjCentralCylindrical final : public TGIS_CSProjAbstract
{
public:
  TGIS_CSProjCentralCylindrical(int32_t _epsg, const QString &_wkt);

  std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const override;
  void Project3D_Ref(TGIS_Point3D &_ptg) override;
  void Unproject3D_Ref(TGIS_Point3D &_ptg) override;

protected:
  void SetupConstants() override;
};

// Lambert's equal-area cylinder with true scale along a standard parallel, on the ellipsoid and
// the sphere.
class TGIS_CSProjEqualAreaCylindrical : public TGIS_CSProjAbstract
{
public:
  TGIS_CSProjEqualAreaCylindrical(int32_t _epsg, const QString &_wkt);

  std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const override;
  void Project3D_Ref(TGIS_Point3D &_ptg) override;
  void Unproject3D_Ref(TGIS_Point3D &_ptg) override;

protected:
  // The equal-area cylinder whose standard parallel is fixed at _parallel (not a parameter).
  TGIS_CSProjEqualAreaCylindrical(int32_t _epsg, const QString &_wkt, double _parallel);
  void SetupConstants() override;

  // The q value of the pole.
  double Q_qp = 0;
  TGIS_CSProjAuthalicCoefficients Q_apa{};
};

// The equal-area cylinder true to scale at 30 degrees.
class TGIS_CSProjBehrmann final : public TGIS_CSProjEqualAreaCylindrical
{
public:
  TGIS_CSProjBehrmann(int32_t _epsg, const QString &_wkt);

  std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const override;
};

// The equal-area cylinder true to scale at 45 degrees.
class TGIS_CSProjGallOrthographic final : public TGIS_CSProjEqualAreaCylindrical
{
public:
  TGIS_CSProjGallOrthographic(int32_t _epsg, const QString &_wkt);

  std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const override;
};

// The equidistant cylinder (plate carree, equirectangular) with true scale along a standard
// parallel, on the sphere of radius P_a.
class TGIS_CSProjPlateCarree final : public TGIS_CSProjAbstract
{
public:
  TGIS_CSProjPlateCarree(int32_t _epsg, const QString &_wkt);

  std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const override;
  void Project3D_Ref(TGIS_Point3D &_ptg) override;
  void Unproject3D_Ref(TGIS_Point3D &_ptg) override;

protected:
  void SetupConstants() override;

  // The cosine of the standard parallel.
  double Q_rc = 1;
};
