/*
 * Declares four final projection classes that each hand themselves to the formula base as a
 * template argument, so the base can reach their own Forward and Inverse by type. Forward turns
 * _lam and _phi into _x and _y through reference parameters, and Inverse goes the other way. Three
 * of the classes also override SetupConstants and keep one value as a member.
 */
#pragma once

#include "gis/cs/projections/GisCsProjFormulas.h"

// Wagner II and III and Winkel I and II on the sphere (Winkel II forward only).

class TGIS_CSProjWagner_II final : public TGIS_CSProjFormulas<TGIS_CSProjWagner_II, TGIS_CSProjWorldAbstract>
{
  // Forward and Inverse are protected, so the base needs this friendship to call them on the
  // derived type.
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjWagner_II(int32_t _epsg, const QString &_wkt);

protected:
  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);
};

class TGIS_CSProjWagner_III final : public TGIS_CSProjFormulas<TGIS_CSProjWagner_III, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjWagner_III(int32_t _epsg, const QString &_wkt);

protected:
  void SetupConstants() override;

  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);

  double Q_C_x = 1;
};

class TGIS_CSProjWinkel_I final : public TGIS_CSProjFormulas<TGIS_CSProjWinkel_I, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjWinkel_I(int32_t _epsg, const QString &_wkt);

protected:
  void SetupConstants() override;

  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);

  double Q_cosphi1 = 1;
};

class TGIS_CSProjWinkel_II final : public TGIS_CSProjFormulas<TGIS_CSProjWinkel_II, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjWinkel_II(int32_t _epsg, const QString &_wkt);

protected:
  void SetupConstants() override;

  // No Inverse is declared beside it, so callers must not count on a way back.
  void Forward(double _lam, double _phi, double &_x, double &_y);

  double Q_cosphi1 = 1;
};
