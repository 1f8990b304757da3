#pragma once

#include "gis/cs/projections/GisCsProjFormulas.h"

// The oblique cylindrical equal-area projection on the sphere, its cylinder touching the great
// circle through a centre point in a given azimuth. The central meridian follows from the
// cylinder's pole.
class TGIS_CSProjObliqueCylindricalEqualAreaAzimuth
    : public TGIS_CSProjFormulas<TGIS_CSProjObliqueCylindricalEqualAreaAzimuth>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjObliqueCylindricalEqualAreaAzimuth(int32_t _epsg, const QString &_wkt);

protected:
  TGIS_CSProjObliqueCylindricalEqualAreaAzimuth(int32_t _epsg, const QString &_wkt, TDeferSetup);
  void SetupConstants() override;

  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);

  // The cylinder's pole, from the centre and azimuth (mode 0) or from two points on the central
  // line (mode 1).
  void Pole(double &_lamp, double &_phip) const;

  int32_t Q_mode = 0;
  // Sine and cosine of the pole's latitude.
  double Q_sinphi = 0, Q_cosphi = 1;
};

// The same with the central line through two points.
class TGIS_CSProjObliqueCylindricalEqualAreaTwoPoint final
    : public TGIS_CSProjFormulas<TGIS_CSProjObliqueCylindricalEqualAreaTwoPoint,
                                 TGIS_CSProjObliqueCylindricalEqualAreaAzimuth>
{
public:
  TGIS_CSProjObliqueCylindricalEqualAreaTwoPoint(int32_t _epsg, const QString &_wkt);
};
