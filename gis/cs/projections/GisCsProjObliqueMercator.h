#pragma once

#include "gis/cs/GisCsProjections.h"

// Hotine's oblique Mercator on the ellipsoid or the sphere. Its central line is given by two points
// (the parameters of this class), or, in the azimuth mode the variants below use, by a centre and
// the azimuth there; the grid is turned by XYPlaneRotation.
class TGIS_CSProjHotineObliqueMercatorTwoPoint final : public TGIS_CSProjAbstract
{
public:
  TGIS_CSProjHotineObliqueMercatorTwoPoint(int32_t _epsg, const QString &_wkt);

  std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const override;
  void Project3D_Ref(TGIS_Point3D &_ptg) override;
  void Unproject3D_Ref(TGIS_Point3D &_ptg) override;

  // Azimuth mode: the central line through the centre (_lonc, _latc) with azimuth _alpha there,
  // the grid turned by _gamma; coordinates count from the centre, or from the natural origin when
  // _natural_origin. The parameters are stored whether this class shows them or not.
  void UseCentreLine(double _lonc, double _latc, double _alpha, double _gamma, double _scale, double _fe,
                     double _fn, bool _natural_origin);

protected:
  void SetupConstants() override;

  bool Q_azi = false;
  bool Q_naturalOrigin = false;
  double Q_alpha = 0;
  double Q_lamc = 0;
  double Q_lam1 = 0;
  double Q_phi1 = 0;
  double Q_lam2 = 0;
  double Q_phi2 = 0;
  double Q_gamma = 0;
  double Q_al = 1;
  double Q_bl = 1;
  double Q_el = 1;
  double Q_singam = 0;
  double Q_cosgam = 1;
  double Q_sinrot = 0;
  double Q_cosrot = 1;
  double Q_u_0 = 0;

private:
  // ts(phi)^B on the ellipsoid, ts(phi) on the sphere.
  double TsPowB(double _phi) const;
};

// The Swiss oblique Mercator: the ellipsoid onto a conformal sphere, then the oblique Mercator of
// that sphere (the Swiss federal survey's form).
class TGIS_CSProjSwissObliqueMercator final : public TGIS_CSProjAbstract
{
public:
  TGIS_CSProjSwissObliqueMercator(int32_t _epsg, const QString &_wkt);

  std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const override;
  void Project3D_Ref(TGIS_Point3D &_ptg) override;
  void Unproject3D_Ref(TGIS_Point3D &_ptg) override;

protected:
  void SetupConstants() override;

  double Q_K = 0;
  double Q_c = 1;
  double Q_hlf_e = 0;
  double Q_kR = 1;
  double Q_cosp0 = 1;
  double Q_sinp0 = 0;
};

// Hotine oblique Mercator variant B: the central line by centre and azimuth, the grid turned by
// XYPlaneRotation, coordinates from the centre. Every point goes to an inner two-point object,
// rebuilt whenever the parameters or the datum change.
class TGIS_CSProjHotineObliqueMercator : public TGIS_CSProjAbstract
{
public:
  TGIS_CSProjHotineObliqueMercator(int32_t _epsg, const QString &_wkt);
  ~TGIS_CSProjHotineObliqueMercator() override;

  std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const override;
  void Project3D_Ref(TGIS_Point3D &_ptg) override;
  void Unproject3D_Ref(TGIS_Point3D &_ptg) override;

protected:
  TGIS_CSProjHotineObliqueMercator(int32_t _epsg, const QString &_wkt, TDeferSetup);
  void SetupConstants() override;
  // Makes the inner projection of the parameters: two-point in azimuth mode, from the natural
  // origin or the centre, or Swiss.
  enum TInner { InnerFromCentre, InnerFromNaturalOrigin, InnerSwiss };
  void BuildInner(TInner _kind, double _alpha, double _gamma);

  std::unique_ptr<TGIS_CSProjAbstract> Q_prj;
};

// Hotine oblique Mercator variant A: coordinates from the natural origin; an azimuth of exactly 90
// degrees gives the Swiss form.
class TGIS_CSProjHotineObliqueMercatorAzimuthNaturalOrigin : public TGIS_CSProjHotineObliqueMercator
{
public:
  TGIS_CSProjHotineObliqueMercatorAzimuthNaturalOrigin(int32_t _epsg, const QString &_wkt);

  std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const override;

protected:
  TGIS_CSProjHotineObliqueMercatorAzimuthNaturalOrigin(int32_t _epsg, const QString &_wkt, TDeferSetup);
  void SetupConstants() override;
};

// The oblique Mercator by centre and azimuth without a rotation parameter: +90 degrees is the Swiss
// form; any other azimuth is variant B with the grid turned by the azimuth itself.
class TGIS_CSProjHotineObliqueMercatorAzimuthCenter final : public TGIS_CSProjHotineObliqueMercatorAzimuthNaturalOrigin
{
public:
  TGIS_CSProjHotineObliqueMercatorAzimuthCenter(int32_t _epsg, const QString &_wkt);

  std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const override;

protected:
  void SetupConstants() override;
};
