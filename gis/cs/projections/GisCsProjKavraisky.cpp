/*
 * Projects the sphere from three factors and a mode flag: y is taken from the sine or tangent of
 * the latitude scaled by C_p, and x is corrected by the cosine of that same scaled angle. The
 * inverse recovers the scaled angle from y first, then the latitude, then the longitude. The
 * further classes have no formulas of their own, only factors passed to the shared constructor,
 * and each then runs SetupConstants itself.
 */
#include "gis/cs/projections/GisCsProjKavraisky.h"

TGIS_CSProjKavraisky_V::TGIS_CSProjKavraisky_V(int32_t _epsg, const QString &_wkt, const TConstants &_constants)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypePseudoCylindrical, GIS_CS_PROJ_WORLD_PARAMETERS),
      Q_C_x(_constants.C_x), Q_C_y(_constants.C_y), Q_C_p(_constants.C_p), Q_tan_mode(_constants.TangentMode)
{
}

TGIS_CSProjKavraisky_V::TGIS_CSProjKavraisky_V(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjKavraisky_V(_epsg, _wkt, {0.899998670990378, 1.50488, 0.7383397691949881, false})
{
  SetupConstants();
}

void TGIS_CSProjKavraisky_V::Forward(double _lam, double _phi, double &_x, double &_y)
{
  // The true latitude shrinks x here, while c below belongs to the scaled one. With factors 1, 2,
  // 0.5 at 60 degrees, the sine mode gives y = 2 sin 30 = 1 and the tangent mode y = 2 tan 30 =
  // 1.155.
  const double x = Q_C_x * _lam * std::cos(_phi);
  const double phi = Q_C_p * _phi;
  const double c = std::cos(phi);
  if (Q_tan_mode) {
    _x = x * c * c;
    _y = Q_C_y * std::tan(phi);
  } else {
    _x = x / c;
    _y = Q_C_y * std::sin(phi);
  }
}

void TGIS_CSProjKavraisky_V::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  const double y = _y / Q_C_y;
  const double phi = Q_tan_mode ? std::atan(y) : SafeArcSin(y);
  const double c = std::cos(phi);
  _phi = phi / Q_C_p;
  const double lam = _x / (Q_C_x * std::cos(_phi));
  _lam = Q_tan_mode ? lam / (c * c) : lam * c;
}

TGIS_CSProjQuarticAuthalic::TGIS_CSProjQuarticAuthalic(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, TConstants{1, 2, 0.5, false})
{
  SetupConstants();
}

TGIS_CSProjFlatPolarSine1::TGIS_CSProjFlatPolarSine1(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, TConstants{0.9169370277078086, 1.48875, 0.732552432440352, false})
{
  FDescription = QStringLiteral("(McBryde-Thomas)");
  SetupConstants();
}

TGIS_CSProjFoucautPseudocylindrical::TGIS_CSProjFoucautPseudocylindrical(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, TConstants{1, 2, 0.5, true})
{
  FDescription = QStringLiteral("(Prepetit)");
  SetupConstants();
}
