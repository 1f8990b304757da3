#pragma once

#include "gis/cs/GisCsProjections.h"

#include <limits>

// The transverse Mercator in its series form on the ellipsoid (meridian arc plus terms up to the
// eighth power of the longitude difference) and its closed form on the sphere.
class TGIS_CSProjTransverseMercator : public TGIS_CSProjAbstract
{
public:
  TGIS_CSProjTransverseMercator(int32_t _epsg, const QString &_wkt);

  std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const override;
  void Project3D_Ref(TGIS_Point3D &_ptg) override;
  void Unproject3D_Ref(TGIS_Point3D &_ptg) override;
  // On the ellipsoid, points of one latitude (northing) in a row share its sine, cosine and
  // meridian arc (footpoint latitude).
  void ProjectPoints(std::span<TGIS_Point3D> _points) override;
  void UnprojectPoints(std::span<TGIS_Point3D> _points) override;

protected:
  TGIS_CSProjTransverseMercator(int32_t _epsg, const QString &_wkt, TDeferSetup);
  void SetupConstants() override;

  // What the ellipsoid's series take from the latitude alone, for the latitude Phi (NaN: none yet).
  struct TLatitudeTerms
  {
    double Phi = std::numeric_limits<double>::quiet_NaN();
    double Sin = 0, Cos = 0, TanSquared = 0, InverseRoot = 0, N = 0, Arc = 0;
  };
  // What the inverse series take from the northing alone (y in units of the semi-major axis).
  struct TNorthingTerms
  {
    double Y = std::numeric_limits<double>::quiet_NaN();
    std::int32_t Error = 0;
    bool AtPole = false;
    double Phi = 0, Cos = 0, Tan = 0, TanSquared = 0, N = 0, Con = 0, Root = 0;
  };
  // The single-point operations, reusing the terms when the point's latitude (northing) is theirs.
  void ProjectSharing(TGIS_Point3D &_ptg, TLatitudeTerms &_terms);
  void UnprojectSharing(TGIS_Point3D &_ptg, TNorthingTerms &_terms);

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
  void ProjectPoints(std::span<TGIS_Point3D> _points) override;
  void UnprojectPoints(std::span<TGIS_Point3D> _points) override;

protected:
  void SetupConstants() override;

private:
  // Turns westings and southings into eastings and northings; the marker stays as it is.
  static void Unoriented(TGIS_Point3D &_ptg);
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
  void ProjectPoints(std::span<TGIS_Point3D> _points) override;
  void UnprojectPoints(std::span<TGIS_Point3D> _points) override;

protected:
  void SetupConstants() override;

private:
  // The zone whose constants are set up; 0 while none is.
  int32_t Q_zone = 0;
};
