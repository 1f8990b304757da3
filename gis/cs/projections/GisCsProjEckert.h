/*
 * Declares the projections as classes that supply only formulas and constants, while
 * TGIS_CSProjFormulas turns these into the point operations and the copy. Most derive from the
 * spherical world base; the Eckert III relatives derive from TGIS_CSProjEckert_III through a
 * template layer of their own, so they inherit its formulas yet copy as themselves.
 */
#pragma once

#include "gis/cs/projections/GisCsProjFormulas.h"

// Eckert's pseudocylindrical world projections I, II, IV and V and the Eckert III family on the
// sphere.

class TGIS_CSProjEckert_I final : public TGIS_CSProjFormulas<TGIS_CSProjEckert_I, TGIS_CSProjWorldAbstract>
{
  // Lets the template call the protected Forward and Inverse directly.
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjEckert_I(int32_t _epsg, const QString &_wkt);

protected:
  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);
};

class TGIS_CSProjEckert_II final : public TGIS_CSProjFormulas<TGIS_CSProjEckert_II, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjEckert_II(int32_t _epsg, const QString &_wkt);

protected:
  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);
};

// Eckert III; Putnins P1, Wagner VI and Kavraisky VII share its formula with other constants:
// x = C_x lam (A + sqrt(1 - B phi^2)), y = C_y phi.
class TGIS_CSProjEckert_III : public TGIS_CSProjFormulas<TGIS_CSProjEckert_III, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjEckert_III(int32_t _epsg, const QString &_wkt);

protected:
  // Order matters, since the constructors fill this by position: C_x, C_y, A, B.
  struct TConstants
  {
    double C_x, C_y, A, B;
  };
  // Stores the constants; the caller sets the constants up.
  TGIS_CSProjEckert_III(int32_t _epsg, const QString &_wkt, const TConstants &_constants);

  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);

  // Written only by the constructor taking TConstants, and read by both formulas.
  double Q_C_x = 0;
  double Q_C_y = 0;
  double Q_A = 0;
  double Q_B = 0;
};

// Needs no friend declaration: the formulas are protected members of the template's own base,
// called on a type derived from the template.
class TGIS_CSProjPutnins_P1 final : public TGIS_CSProjFormulas<TGIS_CSProjPutnins_P1, TGIS_CSProjEckert_III>
{
public:
  TGIS_CSProjPutnins_P1(int32_t _epsg, const QString &_wkt);
};

// With A = 0 the width is the root alone, 1 at the equator and 0.5 at the pole.
class TGIS_CSProjWagner_VI final : public TGIS_CSProjFormulas<TGIS_CSProjWagner_VI, TGIS_CSProjEckert_III>
{
public:
  TGIS_CSProjWagner_VI(int32_t _epsg, const QString &_wkt);
};

// Has the A and B of Wagner VI, so the same outline curve at other scales in x and y.
class TGIS_CSProjKavraisky_VII final : public TGIS_CSProjFormulas<TGIS_CSProjKavraisky_VII, TGIS_CSProjEckert_III>
{
public:
  TGIS_CSProjKavraisky_VII(int32_t _epsg, const QString &_wkt);
};

// Equal spacing is given up here: y follows the sine of an auxiliary angle that Forward finds by
// iteration.
class TGIS_CSProjEckert_IV final : public TGIS_CSProjFormulas<TGIS_CSProjEckert_IV, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjEckert_IV(int32_t _epsg, const QString &_wkt);

protected:
  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);
};

// The width follows 1 + cos(phi), 2 at the equator and 1 at the poles, over evenly spaced
// parallels.
class TGIS_CSProjEckert_V final : public TGIS_CSProjFormulas<TGIS_CSProjEckert_V, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjEckert_V(int32_t _epsg, const QString &_wkt);

protected:
  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);
};
