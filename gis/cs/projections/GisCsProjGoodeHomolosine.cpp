#include "gis/cs/projections/GisCsProjGoodeHomolosine.h"

namespace {

// The seam, 40 degrees 44' 11.8", and the shift of the Mollweide piece (radii).
constexpr double SeamLatitude = 0.7109307819790236;
constexpr double MollweideShift = 0.0528;

} // namespace

TGIS_CSProjGoodeHomolosine::TGIS_CSProjGoodeHomolosine(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjFormulas(_epsg, _wkt, gisProjectionTypePseudoCylindrical, GIS_CS_PROJ_WORLD_PARAMETERS),
      Q_sinu(std::make_unique<TGIS_CSProjSinusoidal>(0, QString())),
      Q_moll(std::make_unique<TGIS_CSProjMollweide>(0, QString()))
{
  FDescription = QStringLiteral("(Fusion of Mollweide and Sinusoidal)");
  // The sinusoidal piece is spherical whatever the datum.
  Q_sinu->Q_sphr = true;
  SetupConstants();
}

TGIS_CSProjGoodeHomolosine::~TGIS_CSProjGoodeHomolosine() = default;

void TGIS_CSProjGoodeHomolosine::SetupConstants()
{
  TGIS_CSProjWorldAbstract::SetupConstants();
  Q_sinu->SetDatum(FDatum);
  Q_moll->SetDatum(FDatum);
}

void TGIS_CSProjGoodeHomolosine::Forward(double _lam, double _phi, double &_x, double &_y)
{
  if (std::fabs(_phi) <= SeamLatitude) {
    Q_sinu->Forward(_lam, _phi, _x, _y);
  } else {
    Q_moll->Forward(_lam, _phi, _x, _y);
    _y -= _phi > 0 ? MollweideShift : -MollweideShift;
  }
}

void TGIS_CSProjGoodeHomolosine::Inverse(double _x, double _y, double &_lam, double &_phi)
{
  if (std::fabs(_y) <= SeamLatitude) {
    Q_sinu->Inverse(_x, _y, _lam, _phi);
  } else {
    // The piece reports a point it cannot take through its own Error.
    Q_moll->FError = 0;
    Q_moll->Inverse(_x, _y + (_y >= 0 ? MollweideShift : -MollweideShift), _lam, _phi);
    if (Q_moll->FError != 0)
      FailPoint();
  }
}
