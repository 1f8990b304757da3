#pragma once

#include "gis/cs/GisCsProjections.h"
#include "gis/cs/projections/GisCsProjFormulas.h"

// The stereographic projection in its polar, equatorial and oblique aspects (chosen by the
// latitude of origin): on the ellipsoid through the conformal latitude, and on the sphere. The
// polar classes below fix the aspect and the latitude of true scale from their own parameters.
class TGIS_CSProjStereographic : public TGIS_CSProjFormulas<TGIS_CSProjStereographic>
{
  friend class TGIS_CSProjFormulas<TGIS_CSProjStereographic>;

public:
  TGIS_CSProjStereographic(int32_t _epsg, const QString &_wkt);


protected:
  TGIS_CSProjStereographic(int32_t _epsg, const QString &_wkt, TDeferSetup);
  void SetupConstants() override;

  // The aspect.
  enum TMode : int32_t { NorthPole = 0, SouthPole = 1, Equatorial = 2, Oblique = 3 };

  TMode Q_mode = NorthPole;
  // |latitude of true scale| (polar aspects).
  double Q_phits = 0;
  double Q_akm1 = 0;
  // Sine and cosine of the (conformal, on the ellipsoid) latitude of origin.
  double Q_sinX1 = 0;
  double Q_cosX1 = 1;
  // The polar false origin lies on the latitude of true scale (variant C) rather than at the pole.
  bool Q_originOnParallel = false;
  // The latitude of true scale is the form's defining parameter (variants B and C), always given:
  // 0 is the equator. Elsewhere a polar aspect without one (0) has its true scale at the pole.
  bool Q_parallelAlwaysGiven = false;
  // The parallel radius of the latitude of true scale: the pole's distance from that false
  // origin (variant C; 0 otherwise).
  double Q_mf = 0;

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

// Polar stereographic variant A: a latitude of origin of +-90 degrees gives true scale at the pole
// with the scale factor; any other latitude is taken as the latitude of true scale (the scale
// factor then does not apply). The set-up writes the pole back into LatitudeOfOrigin.
class TGIS_CSProjPolarStereographic final : public TGIS_CSProjStereographic
{
public:
  TGIS_CSProjPolarStereographic(int32_t _epsg, const QString &_wkt);

  std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const override;

protected:
  void SetupConstants() override;
};

// Polar stereographic variant B: true scale at StandardParallel_1, the pole of its hemisphere as
// origin.
class TGIS_CSProjPolarStereographic_B final : public TGIS_CSProjStereographic
{
public:
  TGIS_CSProjPolarStereographic_B(int32_t _epsg, const QString &_wkt);

  std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const override;

protected:
  void SetupConstants() override;
};

// Polar stereographic variant C: as B, with the false origin where the standard parallel meets the
// longitude of origin.
class TGIS_CSProjPolarStereographic_C final : public TGIS_CSProjStereographic
{
public:
  TGIS_CSProjPolarStereographic_C(int32_t _epsg, const QString &_wkt);

  std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const override;

protected:
  void SetupConstants() override;
};

// The universal polar stereographic: the pole of the hemisphere of LatitudeOfOrigin, scale 0.994
// there, false easting and northing 2000000.
class TGIS_CSProjUniversalPolarStereographic final : public TGIS_CSProjStereographic
{
public:
  TGIS_CSProjUniversalPolarStereographic(int32_t _epsg, const QString &_wkt);

  std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const override;

protected:
  void SetupConstants() override;
};

// The oblique ("double") stereographic: the ellipsoid onto the Gaussian conformal sphere, then the
// stereographic projection of that sphere.
class TGIS_CSProjObliqueStereographic final : public TGIS_CSProjAbstract
{
public:
  TGIS_CSProjObliqueStereographic(int32_t _epsg, const QString &_wkt);

  std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const override;
  void Project3D_Ref(TGIS_Point3D &_ptg) override;
  void Unproject3D_Ref(TGIS_Point3D &_ptg) override;

protected:
  void SetupConstants() override;

  // The conformal latitude of the origin on the Gaussian sphere, its sine and cosine.
  double Q_phic0 = 0;
  double Q_sinc0 = 0;
  double Q_cosc0 = 1;
  // Twice the radius of the Gaussian sphere, in units of the semi-major axis.
  double Q_r2 = 2;
  // The Gaussian sphere's constants.
  double Q_en_C = 1;
  double Q_en_K = 1;
  double Q_en_e = 0;
  double Q_en_ratexp = 0;
};
