#pragma once

#include "gis/cs/GisCsProjections.h"

// The transverse Mercator in its series form on the ellipsoid (meridian arc plus terms up to the
// eighth power of the longitude difference) and its closed form on the sphere.
class TGIS_CSProjTransverseMercator : public TGIS_CSProjAbstract
{
public:
  TGIS_CSProjTransverseMercator(int32_t _epsg, const QString &_wkt);

  std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const override;
  void Project3D_Ref(TGIS_Point3D &_ptg) override;
  void Unproject3D_Ref(TGIS_Point3D &_ptg) override;

protected:
  TGIS_CSProjTransverseMercator(int32_t _epsg, const QString &_wkt, TDeferSetup);
  void SetupConstants() override;

  TGIS_CSProjMeridianCoefficients Q_en{};
  // Ellipsoid: the meridian arc of the latitude of origin; sphere: half the scale factor.
  double Q_ml0 = 0;
  // Ellipsoid: the second eccentricity squared; sphere: the scale factor.
  double Q_esp = 0;
};

// The transverse Mercator with westings and southings: both axes point the other way.
class TGIS_CSProjTransverseMercatorSouthOriented final : public TGIS_CSProjTransverseMercator
{
public:
  TGIS_CSProjTransverseMercatorSouthOriented(int32_t _epsg, const QString &_wkt);

  std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const override;
  void Project3D_Ref(TGIS_Point3D &_ptg) override;
  void Unproject3D_Ref(TGIS_Point3D &_ptg) override;

protected:
  void SetupConstants() override;
};

// The universal transverse Mercator: every other parameter follows from the zone (1 .. 60,
// negative for the southern hemisphere). A zone of 0 is chosen by the first forward point and
// kept; until then the inverse fails.
class TGIS_CSProjUniversalTransverseMercator final : public TGIS_CSProjTransverseMercator
{
public:
  TGIS_CSProjUniversalTransverseMercator(int32_t _epsg, const QString &_wkt);

  std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const override;
  void Project3D_Ref(TGIS_Point3D &_ptg) override;
  void Unproject3D_Ref(TGIS_Point3D &_ptg) override;

protected:
  void SetupConstants() override;

private:
  // The zone whose constants are set up; 0 while none is.
  int32_t Q_zone = 0;
};
