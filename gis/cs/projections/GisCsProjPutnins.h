#pragma once

#include "gis/cs/projections/GisCsProjFormulas.h"

// Putnins' pseudocylindrical world projections P2 to P6' and Werenskiold I on the sphere; the
// primed forms share the formulas of their unprimed ones with other constants.

class TGIS_CSProjPutnins_P2 : public TGIS_CSProjFormulas<TGIS_CSProjPutnins_P2, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjPutnins_P2(int32_t _epsg, const QString &_wkt);

protected:
  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);
};

// x = C lam (1 - A phi^2), y = C phi.
class TGIS_CSProjPutnins_P3 : public TGIS_CSProjFormulas<TGIS_CSProjPutnins_P3, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjPutnins_P3(int32_t _epsg, const QString &_wkt);

protected:
  // Stores A; the caller sets the constants up.
  TGIS_CSProjPutnins_P3(int32_t _epsg, const QString &_wkt, double _a);

  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);

  double Q_A = 0;
};

class TGIS_CSProjPutnins_P3p final : public TGIS_CSProjFormulas<TGIS_CSProjPutnins_P3p, TGIS_CSProjPutnins_P3>
{
public:
  TGIS_CSProjPutnins_P3p(int32_t _epsg, const QString &_wkt);
};

class TGIS_CSProjPutnins_P4p : public TGIS_CSProjFormulas<TGIS_CSProjPutnins_P4p, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjPutnins_P4p(int32_t _epsg, const QString &_wkt);

protected:
  // Stores the constants; the caller sets the constants up.
  TGIS_CSProjPutnins_P4p(int32_t _epsg, const QString &_wkt, double _c_x, double _c_y);

  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);

  double Q_C_x = 0;
  double Q_C_y = 0;
};

class TGIS_CSProjWerenskiold_I final
    : public TGIS_CSProjFormulas<TGIS_CSProjWerenskiold_I, TGIS_CSProjPutnins_P4p>
{
public:
  TGIS_CSProjWerenskiold_I(int32_t _epsg, const QString &_wkt);
};

// x = C lam (A - B sqrt(1 + D phi^2)), y = C phi.
class TGIS_CSProjPutnins_P5 : public TGIS_CSProjFormulas<TGIS_CSProjPutnins_P5, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjPutnins_P5(int32_t _epsg, const QString &_wkt);

protected:
  // Stores the constants; the caller sets the constants up.
  TGIS_CSProjPutnins_P5(int32_t _epsg, const QString &_wkt, double _a, double _b);

  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);

  double Q_A = 0;
  double Q_B = 0;
};

class TGIS_CSProjPutnins_P5p final : public TGIS_CSProjFormulas<TGIS_CSProjPutnins_P5p, TGIS_CSProjPutnins_P5>
{
public:
  TGIS_CSProjPutnins_P5p(int32_t _epsg, const QString &_wkt);
};

class TGIS_CSProjPutnins_P6 : public TGIS_CSProjFormulas<TGIS_CSProjPutnins_P6, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjPutnins_P6(int32_t _epsg, const QString &_wkt);

protected:
  struct TConstants
  {
    double C_x, C_y, A, B, D;
  };
  // Stores the constants; the caller sets the constants up.
  TGIS_CSProjPutnins_P6(int32_t _epsg, const QString &_wkt, const TConstants &_constants);

  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);

  // Q_Dk is the D constant (Q_D is taken by a Qt macro).
  double Q_C_x = 0, Q_C_y = 0, Q_A = 0, Q_B = 0, Q_Dk = 0;
};

class TGIS_CSProjPutnins_P6p final : public TGIS_CSProjFormulas<TGIS_CSProjPutnins_P6p, TGIS_CSProjPutnins_P6>
{
public:
  TGIS_CSProjPutnins_P6p(int32_t _epsg, const QString &_wkt);
};
