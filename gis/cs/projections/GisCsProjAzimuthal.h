#pragma once

#include "gis/cs/GisCsProjections.h"
#include "gis/cs/projections/GisCsProjFormulas.h"

// The aspect of an azimuthal projection, chosen from the latitude of origin.
enum class TGIS_CSProjAspect : int32_t { NorthPole = 0, SouthPole = 1, Equatorial = 2, Oblique = 3 };

// The azimuthal equidistant: on the ellipsoid through the meridian arc (polar aspects) or a series
// along the geodesic from the centre (other aspects), and on the sphere.
class TGIS_CSProjAzimuthalEquidistant final : public TGIS_CSProjFormulas<TGIS_CSProjAzimuthalEquidistant>
{
  friend class TGIS_CSProjFormulas<TGIS_CSProjAzimuthalEquidistant>;

public:
  TGIS_CSProjAzimuthalEquidistant(int32_t _epsg, const QString &_wkt);


protected:
  void SetupConstants() override;

  TGIS_CSProjAspect Q_mode = TGIS_CSProjAspect::Equatorial;
  double Q_sinph0 = 0;
  double Q_cosph0 = 1;
  TGIS_CSProjMeridianCoefficients Q_en{};
  // The meridian arc of the pole (polar aspects).
  double Q_Mp = 0;
  // The series constants of the other aspects.
  double Q_N1 = 0;
  double Q_He = 0;
  double Q_G = 0;

private:
  // The ellipsoidal formulas, or the spherical ones on a sphere.
  void Forward(double _lam, double _phi, double &_x, double &_y)
  {
    P_es != 0 ? ForwardEllipsoid(_lam, _phi, _x, _y) : ForwardSphere(_lam, _phi, _x, _y);
  }
  void Inverse(double _x, double _y, double &_lam, double &_phi)
  {
    P_es != 0 ? InverseEllipsoid(_x, _y, _lam, _phi) : InverseSphere(_x, _y, _lam, _phi);
  }
  void ForwardEllipsoid(double _lam, double _phi, double &_x, double &_y);
  void ForwardSphere(double _lam, double _phi, double &_x, double &_y);
  void InverseEllipsoid(double _x, double _y, double &_lam, double &_phi);
  void InverseSphere(double _x, double _y, double &_lam, double &_phi);
};

// The gnomonic (central) projection of the sphere of radius P_a.
class TGIS_CSProjGnomic final : public TGIS_CSProjAbstract
{
public:
  TGIS_CSProjGnomic(int32_t _epsg, const QString &_wkt);

  std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const override;
  void Project3D_Ref(TGIS_Point3D &_ptg) override;
  void Unproject3D_Ref(TGIS_Point3D &_ptg) override;

protected:
  void SetupConstants() override;

  TGIS_CSProjAspect Q_mode = TGIS_CSProjAspect::Equatorial;
  double Q_sinph0 = 0;
  double Q_cosph0 = 1;
};

// Lambert's azimuthal equal-area projection on the ellipsoid (through the authalic latitude) and
// the sphere.
class TGIS_CSProjLambertAzimuthalEqualArea final : public TGIS_CSProjFormulas<TGIS_CSProjLambertAzimuthalEqualArea>
{
  friend class TGIS_CSProjFormulas<TGIS_CSProjLambertAzimuthalEqualArea>;

public:
  TGIS_CSProjLambertAzimuthalEqualArea(int32_t _epsg, const QString &_wkt);


protected:
  void SetupConstants() override;

  TGIS_CSProjAspect Q_mode = TGIS_CSProjAspect::Equatorial;
  double Q_sinph0 = 0;
  double Q_cosph0 = 1;
  // The q value of the pole, and the ellipsoid's constants.
  double Q_qp = 0;
  double Q_mmf = 0;
  TGIS_CSProjAuthalicCoefficients Q_apa{};
  double Q_rq = 1;
  double Q_dd = 1;
  double Q_xmf = 1;
  double Q_ymf = 1;
  double Q_sinb1 = 0;
  double Q_cosb1 = 1;

private:
  // The ellipsoidal formulas, or the spherical ones on a sphere.
  void Forward(double _lam, double _phi, double &_x, double &_y)
  {
    P_es != 0 ? ForwardEllipsoid(_lam, _phi, _x, _y) : ForwardSphere(_lam, _phi, _x, _y);
  }
  void Inverse(double _x, double _y, double &_lam, double &_phi)
  {
    P_es != 0 ? InverseEllipsoid(_x, _y, _lam, _phi) : InverseSphere(_x, _y, _lam, _phi);
  }
  void ForwardEllipsoid(double _lam, double _phi, double &_x, double &_y);
  void ForwardSphere(double _lam, double _phi, double &_x, double &_y);
  void InverseEllipsoid(double _x, double _y, double &_lam, double &_phi);
  void InverseSphere(double _x, double _y, double &_lam, double &_phi);
};

// Airy's minimum-error azimuthal projection of the sphere of radius P_a, forward only. Azimuth
// holds the latitude of the limiting circle.
class TGIS_CSProjAiry final : public TGIS_CSProjAbstract
{
public:
  TGIS_CSProjAiry(int32_t _epsg, const QString &_wkt);

  std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const override;
  void Project3D_Ref(TGIS_Point3D &_ptg) override;

protected:
  void SetupConstants() override;

  TGIS_CSProjAspect Q_mode = TGIS_CSProjAspect::Equatorial;
  double Q_sinph0 = 0;
  double Q_cosph0 = 1;
  double Q_p_halfpi = 0;
  double Q_Cb = 0;
  // The latitude of the limiting circle.
  double Q_am1 = 0;
};
