#pragma once

#include "gis/cs/projections/GisCsProjFormulas.h"

#include <span>

// Miller's oblated stereographic projection for Europe and Africa: a stereographic step (on the
// conformal sphere of an ellipsoidal datum) followed by a fixed complex polynomial. The base of the
// other polynomial forms below, which differ in the table, the working surface and the window.
class TGIS_CSProjMillerOblatedStereographic : public TGIS_CSProjFormulas<TGIS_CSProjMillerOblatedStereographic>
{
  friend class TGIS_CSProjFormulas<TGIS_CSProjMillerOblatedStereographic>;

public:
  TGIS_CSProjMillerOblatedStereographic(int32_t _epsg, const QString &_wkt);

protected:
  TGIS_CSProjMillerOblatedStereographic(int32_t _epsg, const QString &_wkt, TDeferSetup);
  void SetupConstants() override;

  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);

  // Sine and cosine of the conformal latitude of the origin on the working surface.
  void SetupOrigin();
  // Works on the sphere of the given radius, or on the ellipsoid of the given axis and squared
  // eccentricity, instead of the datum's ellipsoid.
  void UseSurface(double _a, double _es);

  // The coefficients C0 .. Cn.
  std::span<const TGIS_Complex> Q_zcoeff;
  double Q_schio = 0;
  double Q_cchio = 1;
};

// Lee's oblated stereographic projection for the Pacific.
class TGIS_CSProjLeeOblatedStereographic final
    : public TGIS_CSProjFormulas<TGIS_CSProjLeeOblatedStereographic, TGIS_CSProjMillerOblatedStereographic>
{
public:
  TGIS_CSProjLeeOblatedStereographic(int32_t _epsg, const QString &_wkt);

protected:
  void SetupConstants() override;
};

// The modified stereographic conformal projection of the 48 United States: fixed centre, on the
// sphere of radius 6370997 m whatever the datum.
class TGIS_CSProjGS48 final : public TGIS_CSProjFormulas<TGIS_CSProjGS48, TGIS_CSProjMillerOblatedStereographic>
{
public:
  TGIS_CSProjGS48(int32_t _epsg, const QString &_wkt);

protected:
  void SetupConstants() override;
};

// The modified stereographic conformal projection of the 50 United States: fixed centre, on the
// Clarke 1866 ellipsoid for an ellipsoidal datum and on the sphere of radius 6370997 m otherwise.
class TGIS_CSProjGS50 final : public TGIS_CSProjFormulas<TGIS_CSProjGS50, TGIS_CSProjMillerOblatedStereographic>
{
public:
  TGIS_CSProjGS50(int32_t _epsg, const QString &_wkt);

protected:
  void SetupConstants() override;
};

// The modified stereographic conformal projection of Alaska, on the same surfaces as GS50.
class TGIS_CSProjModifiedStererographicsForAlaska final
    : public TGIS_CSProjFormulas<TGIS_CSProjModifiedStererographicsForAlaska, TGIS_CSProjMillerOblatedStereographic>
{
public:
  TGIS_CSProjModifiedStererographicsForAlaska(int32_t _epsg, const QString &_wkt);

protected:
  void SetupConstants() override;
};

// The New Zealand map grid: a complex polynomial of the isometric-latitude difference and the
// longitude, on the datum's ellipsoid.
class TGIS_CSProjNewZealandMapGrid final : public TGIS_CSProjFormulas<TGIS_CSProjNewZealandMapGrid>
{
  friend class TGIS_CSProjFormulas<TGIS_CSProjNewZealandMapGrid>;

public:
  TGIS_CSProjNewZealandMapGrid(int32_t _epsg, const QString &_wkt);

protected:
  void SetupConstants() override;

  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);
};
