/*
 * Turns longitude and latitude into plane x and y for nine spherical world projections, and back
 * again for all but Boggs' one. Every class names itself as the template argument of its formula
 * base, which lets that base call Forward and Inverse on the concrete type without their being
 * declared virtual here. Only Foucaut's class holds fields of its own, and only Nell-Hammer's
 * overrides the setup.
 */
#pragma once

#include "gis/cs/projections/GisCsProjFormulas.h"

// Further spherical world projections, each a formula or a short iteration with fixed constants:
// Craster's parabolic, Fahey's, Foucaut's sinusoidal, Boggs' eumorphic (forward only), Collignon's,
// Nell's, Nell-Hammer, Hatano's asymmetrical equal-area and Gall's stereographic.

class TGIS_CSProjCrasterParabolic final : public TGIS_CSProjFormulas<TGIS_CSProjCrasterParabolic, TGIS_CSProjWorldAbstract>
{
  // The short name stands for the base instantiated over this very class, so access to the
  // protected formulas goes to that one instantiation and not to the bases of the sibling
  // projections.
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjCrasterParabolic(int32_t _epsg, const QString &_wkt);

protected:
  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);
};

class TGIS_CSProjFahey final : public TGIS_CSProjFormulas<TGIS_CSProjFahey, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjFahey(int32_t _epsg, const QString &_wkt);

protected:
  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);
};

class TGIS_CSProjFoucautSinusoidal final : public TGIS_CSProjFormulas<TGIS_CSProjFoucautSinusoidal, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjFoucautSinusoidal(int32_t _epsg, const QString &_wkt);

protected:
  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);

  // The two weights are complements, 0.75 + 0.25 = 1, so a change to one must be matched in the
  // other.
  double Q_n = 0.75;
  double Q_n1 = 0.25;
};

class TGIS_CSProjBoggsEumorphic final : public TGIS_CSProjFormulas<TGIS_CSProjBoggsEumorphic, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjBoggsEumorphic(int32_t _epsg, const QString &_wkt);

protected:
  void Forward(double _lam, double _phi, double &_x, double &_y);
};

class TGIS_CSProjCollignon final : public TGIS_CSProjFormulas<TGIS_CSProjCollignon, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjCollignon(int32_t _epsg, const QString &_wkt);

protected:
  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);
};

class TGIS_CSProjNell final : public TGIS_CSProjFormulas<TGIS_CSProjNell, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjNell(int32_t _epsg, const QString &_wkt);

protected:
  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);
};

// A call to the setup from a base constructor would not reach this class's override, so it has to
// be made once construction has got to this class.
class TGIS_CSProjNellHammer final : public TGIS_CSProjFormulas<TGIS_CSProjNellHammer, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjNellHammer(int32_t _epsg, const QString &_wkt);

protected:
  // Latitudes within 69.99 degrees.
  void SetupConstants() override;

  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);
};

class TGIS_CSProjHatano final : public TGIS_CSProjFormulas<TGIS_CSProjHatano, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjHatano(int32_t _epsg, const QString &_wkt);

protected:
  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);
};

// y follows the tangent of half the latitude, which is tan 45 = 1 at a pole, so the poles stay at
// a finite height.
class TGIS_CSProjGallStereographic final : public TGIS_CSProjFormulas<TGIS_CSProjGallStereographic, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjGallStereographic(int32_t _epsg, const QString &_wkt);

protected:
  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);
};
