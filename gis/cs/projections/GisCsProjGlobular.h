#pragma once

#include "gis/cs/projections/GisCsProjFormulas.h"

// The globular world projections on the sphere, forward only: Bacon's, Apian's first and the
// Ortelius oval (one formula), and Nicolosi's.

class TGIS_CSProjBaconGlobular : public TGIS_CSProjFormulas<TGIS_CSProjBaconGlobular, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjBaconGlobular(int32_t _epsg, const QString &_wkt);

protected:
  // Stores the form; the caller sets the constants up.
  TGIS_CSProjBaconGlobular(int32_t _epsg, const QString &_wkt, bool _bacon, bool _ortelius);

  void Forward(double _lam, double _phi, double &_x, double &_y);

  // Bacon's y (sine of the latitude) or the others' (the latitude itself).
  bool Q_bacn = true;
  // The Ortelius oval's straight-sided outer part.
  bool Q_ortl = false;
};

class TGIS_CSProjApianGlobular_I final
    : public TGIS_CSProjFormulas<TGIS_CSProjApianGlobular_I, TGIS_CSProjBaconGlobular>
{
public:
  TGIS_CSProjApianGlobular_I(int32_t _epsg, const QString &_wkt);
};

class TGIS_CSProjOrteliusOval final : public TGIS_CSProjFormulas<TGIS_CSProjOrteliusOval, TGIS_CSProjBaconGlobular>
{
public:
  TGIS_CSProjOrteliusOval(int32_t _epsg, const QString &_wkt);
};

class TGIS_CSProjNicolosiGlobular final
    : public TGIS_CSProjFormulas<TGIS_CSProjNicolosiGlobular, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjNicolosiGlobular(int32_t _epsg, const QString &_wkt);

protected:
  void Forward(double _lam, double _phi, double &_x, double &_y);
};
