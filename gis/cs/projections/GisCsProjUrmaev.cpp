/*
 * Computes flat-polar pseudocylindrical projections of the sphere. Each forward replaces the
 * latitude by an auxiliary angle whose sine is n * sin(latitude), then takes x from its cosine and
 * y from the angle. In the first family n travels as the scale factor, so a constructor must store
 * it before SetupConstants reads it. Urmaev V has fixed constants and computes them once in its
 * constructor.
 */
#include "gis/cs/projections/GisCsProjUrmaev.h"

namespace {

constexpr double UrmaevC_x = 0.8773826753;
constexpr double UrmaevC_yn = 1.139753528477;
constexpr double DefaultN = 0.7;
constexpr double WagnerN = 0.8660254037844386;
constexpr double UrmaevVAlpha = 0.5;

constexpr TGIS_CSProjParameterSet UrmaevParameters{gppCentralMeridian, gppFalseEasting, gppFalseNorthing,
                                                   gppScaleFactor};
constexpr TGIS_CSProjParameterSet UrmaevVParameters{gppCentralMeridian, gppLatitudeOfOrigin, gppFalseEasting,
                                                    gppFalseNorthing};

} // namespace

// ----- Urmaev flat-polar sinusoidal and Wagner I -----

TGIS_CSProjUrmaevFlatPolarSinusoidal::TGIS_CSProjUrmaevFlatPolarSinusoidal(int32_t _epsg, const QString &_wkt,
                                                                           TDeferSetup)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypePseudoCylindrical, UrmaevParameters)
{
  // A starting value for n, in place before the public constructor runs the setup.
  FParameters.SetScaleFactor(DefaultN);
}

TGIS_CSProjUrmaevFlatPolarSinusoidal::TGIS_CSProjUrmaevFlatPolarSinusoidal(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjUrmaevFlatPolarSinusoidal(_epsg, _wkt, TDeferSetup())
{
  SetupConstants();
}

void TGIS_CSProjUrmaevFlatPolarSinusoidal::SetupConstants()
{
  TGIS_CSProjWorldAbstract::SetupConstants();
  const double n = FParameters.GetScaleFactor();
  // Written as a negated range test so that a NaN, which fails both comparisons, is refused too.
  if (!(n >= 0 && n <= 1)) {
    FailSetup();
    return;
  }
  Q_n = n;
  Q_C_y = UrmaevC_yn / n;
}

void TGIS_CSProjUrmaevFlatPolarSinusoidal::Forward(double _lam, double _phi, double &_x, double &_y)
{
  const double phi = SafeArcSin(Q_n * std::sin(_phi));
  // The pole becomes a line: with n = 0.7 the angle there is about 0.775 and its cosine 0.714, not
  // 0.
  _x = UrmaevC_x * _lam * std::cos(phi);
  _y = Q_C_y * phi;
}

void TGIS_CSProjUrmaevFlatPolarSinusoidal::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  const double phi = _y / Q_C_y;
  // For a y beyond the pole line the quotient exceeds 1, hence SafeArcSin.
  _phi = SafeArcSin(std::sin(phi) / Q_n);
  _lam = _x / (UrmaevC_x * std::cos(phi));
}

TGIS_CSProjWagner_I::TGIS_CSProjWagner_I(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, TDeferSetup())
{
  FParametersSet = GIS_CS_PROJ_WORLD_PARAMETERS;
  // n is fixed: stored as the scale factor, which is not a parameter of Wagner I's.
  FParameters.SetScaleFactor(WagnerN);
  SetupConstants();
}

// ----- Urmaev V -----

TGIS_CSProjUrmaev_V::TGIS_CSProjUrmaev_V(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypePseudoCylindrical, UrmaevVParameters)
{
  FIsRevertible = false;
  // Q_n already holds its default from the header here.
  const double t = Q_n * std::sin(UrmaevVAlpha);
  Q_m = std::cos(UrmaevVAlpha) / std::sqrt(1 - t * t);
  Q_rmn = 1 / (Q_m * Q_n);
  SetupConstants();
}

void TGIS_CSProjUrmaev_V::Forward(double _lam, double _phi, double &_x, double &_y)
{
  const double phi = SafeArcSin(Q_n * std::sin(_phi));
  _x = Q_m * _lam * std::cos(phi);
  // The cubic term widens the spacing of the parallels towards the poles.
  _y = phi * (1 + Q_q3 * phi * phi) * Q_rmn;
}
