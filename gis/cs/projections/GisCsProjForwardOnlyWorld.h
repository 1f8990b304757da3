#pragma once

#include "gis/cs/projections/GisCsProjFormulas.h"

// Spherical world projections without an inverse: Aitoff and Winkel tripel, August's epicycloidal,
// Larrivee, Lagrange, Hammer, Ginsburg VIII, Laskowski and Wagner VII. An inverse call leaves the
// point and Error as they are.

// Aitoff; Winkel tripel is its mean with the equirectangular projection.
class TGIS_CSProjAitof : public TGIS_CSProjFormulas<TGIS_CSProjAitof, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjAitof(int32_t _epsg, const QString &_wkt);

protected:
  TGIS_CSProjAitof(int32_t _epsg, const QString &_wkt, TDeferSetup);
  void SetupConstants() override;

  void Forward(double _lam, double _phi, double &_x, double &_y);

  // 0 for Aitoff, 1 for Winkel tripel.
  double Q_mode = 0;
  double Q_cosphi1 = 0;
};

class TGIS_CSProjWinkelTripel final : public TGIS_CSProjFormulas<TGIS_CSProjWinkelTripel, TGIS_CSProjAitof>
{
public:
  TGIS_CSProjWinkelTripel(int32_t _epsg, const QString &_wkt);

protected:
  // A parallel whose cosine is 0 reports Error 101 and leaves the projection Aitoff's.
  void SetupConstants() override;
};

class TGIS_CSProjAugust final : public TGIS_CSProjFormulas<TGIS_CSProjAugust, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjAugust(int32_t _epsg, const QString &_wkt);

protected:
  void Forward(double _lam, double _phi, double &_x, double &_y);
};

class TGIS_CSProjLarrivee final : public TGIS_CSProjFormulas<TGIS_CSProjLarrivee, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjLarrivee(int32_t _epsg, const QString &_wkt);

protected:
  void Forward(double _lam, double _phi, double &_x, double &_y);
};

// Lagrange's conformal world in a circle, with W = 1 and the latitude constant 0.5 radians.
class TGIS_CSProjLagrange final : public TGIS_CSProjFormulas<TGIS_CSProjLagrange, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjLagrange(int32_t _epsg, const QString &_wkt);

protected:
  void SetupConstants() override;

  void Forward(double _lam, double _phi, double &_x, double &_y);

  double Q_rw = 1;
  double Q_hrw = 0.5;
  double Q_a1 = 0;
};

// Hammer's (Eckert-Greifendorff) equal-area world.
class TGIS_CSProjHammer final : public TGIS_CSProjFormulas<TGIS_CSProjHammer, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjHammer(int32_t _epsg, const QString &_wkt);

protected:
  void Forward(double _lam, double _phi, double &_x, double &_y);

  double Q_w = 0.5;
  double Q_m = 2;
  double Q_rm = 1;
};

class TGIS_CSProjGinsburg_VIII final
    : public TGIS_CSProjFormulas<TGIS_CSProjGinsburg_VIII, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjGinsburg_VIII(int32_t _epsg, const QString &_wkt);

protected:
  void Forward(double _lam, double _phi, double &_x, double &_y);
};

class TGIS_CSProjLaskowski final : public TGIS_CSProjFormulas<TGIS_CSProjLaskowski, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjLaskowski(int32_t _epsg, const QString &_wkt);

protected:
  void Forward(double _lam, double _phi, double &_x, double &_y);
};

class TGIS_CSProjWagner_VII final : public TGIS_CSProjFormulas<TGIS_CSProjWagner_VII, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjWagner_VII(int32_t _epsg, const QString &_wkt);

protected:
  void Forward(double _lam, double _phi, double &_x, double &_y);
};
