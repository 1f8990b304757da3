#pragma once

#include "gis/cs/GisCsProjections.h"

// The Krovak oblique conformal cone. The plain class turns its plane by XScale, YScale and
// XYPlaneRotation (by default into the east-north plane of negative eastings and northings);
// the north-oriented class gives that plane directly; the modified forms add the published
// polynomial correction to the south-west plane.
class TGIS_CSProjKrovak : public TGIS_CSProjAbstract
{
public:
  TGIS_CSProjKrovak(int32_t _epsg, const QString &_wkt);

  std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const override;
  void Project3D_Ref(TGIS_Point3D &_ptg) override;
  void Unproject3D_Ref(TGIS_Point3D &_ptg) override;

protected:
  TGIS_CSProjKrovak(int32_t _epsg, const QString &_wkt, TDeferSetup);
  void SetupConstants() override;
  // Stores the defaults of the forms without plane parameters.
  void UseFixedPlane(double _false_origin);

  double Q_phi1 = 0;
  double Q_am = 0;
  double Q_lonc = 0;
  double Q_phic = 0;
  double Q_kx = 1;
  double Q_ky = 1;
  double Q_sinrot = 0;
  double Q_cosrot = 1;
  double Q_alph = 1;
  double Q_sinam = 0;
  double Q_cosam = 1;
  double Q_sinphic = 0;
  double Q_cosphic = 1;
  double Q_u0 = 0;
  double Q_g = 1;
  double Q_k1 = 1;
  double Q_n0 = 1;
  double Q_n = 1;
  double Q_ro0 = 1;
  bool Q_north = false;
  bool Q_mod = false;

private:
  // South-west plane coordinates (Xp southing, Yp westing, units of a, before XScale and YScale)
  // of a point relative to the central meridian, and back.
  void ConeForward(double _lam, double _phi, double &_xp, double &_yp) const;
  bool ConeInverse(double _xp, double _yp, double &_lam, double &_phi);
};

// The Krovak cone in the east-north plane: negated westings as eastings, negated southings as
// northings.
class TGIS_CSProjKrovakNorthOriented final : public TGIS_CSProjKrovak
{
public:
  TGIS_CSProjKrovakNorthOriented(int32_t _epsg, const QString &_wkt);

  std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const override;

protected:
  void SetupConstants() override;
};

// The modified Krovak: the south-west plane with the polynomial correction, false origin 5000000.
class TGIS_CSProjKrovakModified : public TGIS_CSProjKrovak
{
public:
  TGIS_CSProjKrovakModified(int32_t _epsg, const QString &_wkt);

  std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const override;

protected:
  TGIS_CSProjKrovakModified(int32_t _epsg, const QString &_wkt, TDeferSetup);
  void SetupConstants() override;
};

// The modified Krovak with both coordinates negated.
class TGIS_CSProjKrovakModifiedNorthOriented final : public TGIS_CSProjKrovakModified
{
public:
  TGIS_CSProjKrovakModifiedNorthOriented(int32_t _epsg, const QString &_wkt);

  std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const override;

protected:
  void SetupConstants() override;
};
