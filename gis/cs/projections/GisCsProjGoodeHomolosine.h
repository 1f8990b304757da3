#pragma once

#include "gis/cs/projections/GisCsProjMollweide.h"
#include "gis/cs/projections/GisCsProjSinusoidal.h"

#include <memory>

// Goode's homolosine on the sphere: the sinusoidal between 40 degrees 44' 11.8" north and south,
// Mollweide's projection beyond, shifted toward the equator so that the two meet.
class TGIS_CSProjGoodeHomolosine final
    : public TGIS_CSProjFormulas<TGIS_CSProjGoodeHomolosine, TGIS_CSProjWorldAbstract>
{
  friend TGIS_CSProjFormulas;

public:
  TGIS_CSProjGoodeHomolosine(int32_t _epsg, const QString &_wkt);
  ~TGIS_CSProjGoodeHomolosine() override;

protected:
  // Hands the datum to both pieces.
  void SetupConstants() override;

  void Forward(double _lam, double _phi, double &_x, double &_y);
  void Inverse(double _x, double _y, double &_lam, double &_phi);

  std::unique_ptr<TGIS_CSProjSinusoidal> Q_sinu;
  std::unique_ptr<TGIS_CSProjMollweide> Q_moll;
};
