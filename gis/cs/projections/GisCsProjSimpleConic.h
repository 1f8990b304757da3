#pragma once

#include "gis/cs/projections/GisCsProjFormulas.h"

// The simple conics with two standard parallels on the sphere: Euler's and the six below share its
// formulas and differ in the cone's constants (Q_mode) and their windows.
class TGIS_CSProjEuler : public TGIS_CSProjFormulas<TGIS_CSProjEuler>
{
  friend class TGIS_CSProjFormulas<TGIS_CSProjEuler>;

public:
  TGIS_CSProjEuler(int32_t _epsg, const QString &_wkt);

protected:
  enum TMode : int32_t {
    ModeEuler = 0,
    ModeMurdoch_I = 1,
    ModeMurdoch_II = 2,
    ModeMurdoch_III = 3,
    ModePerspective = 4,
    ModeTissot = 5,
    ModeVitkovsky_I = 6,
  };

  // Stores the mode and the default standard parallels (radians).
  TGIS_CSProjEuler(int32_t _epsg, const QString &_wkt, TMode _mode, double _phi1, double _phi2);
  void SetupConstants() override;

  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);

  // The mean of the standard parallels, whether or not they are usable.
  double MeanParallel() const;
  // Longitudes within 179.99 degrees of the central meridian, latitudes within 89.99 degrees.
  void SetWorldValidity();

  double Q_n = 0;
  double Q_rho_c = 0;
  double Q_rho_0 = 0;
  double Q_sig = 0;
  double Q_c1 = 0;
  double Q_c2 = 0;
  int32_t Q_mode = ModeEuler;
};

class TGIS_CSProjTissot final : public TGIS_CSProjFormulas<TGIS_CSProjTissot, TGIS_CSProjEuler>
{
public:
  TGIS_CSProjTissot(int32_t _epsg, const QString &_wkt);
};

class TGIS_CSProjMurdoch_I final : public TGIS_CSProjFormulas<TGIS_CSProjMurdoch_I, TGIS_CSProjEuler>
{
public:
  TGIS_CSProjMurdoch_I(int32_t _epsg, const QString &_wkt);
};

// Murdoch II: its window keeps to the side of the mean parallel's pole.
class TGIS_CSProjMurdoch_II final : public TGIS_CSProjFormulas<TGIS_CSProjMurdoch_II, TGIS_CSProjEuler>
{
public:
  TGIS_CSProjMurdoch_II(int32_t _epsg, const QString &_wkt);

protected:
  void SetupConstants() override;
};

class TGIS_CSProjMurdoch_III final : public TGIS_CSProjFormulas<TGIS_CSProjMurdoch_III, TGIS_CSProjEuler>
{
public:
  TGIS_CSProjMurdoch_III(int32_t _epsg, const QString &_wkt);
};

class TGIS_CSProjVitkovsky_I final : public TGIS_CSProjFormulas<TGIS_CSProjVitkovsky_I, TGIS_CSProjEuler>
{
public:
  TGIS_CSProjVitkovsky_I(int32_t _epsg, const QString &_wkt);
};

// The perspective conic: its window reaches 69.99 degrees from the mean parallel.
class TGIS_CSProjPerspectiveConic final : public TGIS_CSProjFormulas<TGIS_CSProjPerspectiveConic, TGIS_CSProjEuler>
{
public:
  TGIS_CSProjPerspectiveConic(int32_t _epsg, const QString &_wkt);

protected:
  void SetupConstants() override;
};
