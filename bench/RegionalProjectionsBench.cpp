// A million points forward and inverse in the American polyconic on an ellipsoid, as the
// catalogue's polyconic grids use it (here the Brazil polyconic on SAD69), against PROJ's "poly"
// through its library on the same points in the same run.

#include "gis/core/GisAngles.h"
#include "ProjBenchPoints.h"
#include "ProjReference.h"

#include "gis/cs/GisCsDatum.h"
#include "gis/cs/GisCsProjList.h"

#include <benchmark/benchmark.h>

namespace {


std::unique_ptr<TGIS_CSProjAbstract> BrazilPolyconic()
{
  auto poly = GisCSProjListInstance()->ByEPSG(9818)->CreateCopy();
  poly->SetCentralMeridian(-54 * DegToRad);
  poly->SetFalseEasting(5000000);
  poly->SetFalseNorthing(10000000);
  poly->SetDatum(GisCSDatumListInstance()->ByEPSG(6618));  // GRS 1967 modified
  return poly;
}

const TProjReference &ProjBrazilPolyconic()
{
  static const TProjReference proj("+proj=poly +lat_0=0 +lon_0=-54 +x_0=5000000 +y_0=10000000 +a=6378160 "
                                   "+rf=298.25");
  return proj;
}

const std::vector<TGIS_Point3D> &BrazilPoints()
{
  static const std::vector<TGIS_Point3D> points = ProjBenchPoints(-74, -34, -34, 6);
  return points;
}

void Projections_PolyconicForward(benchmark::State &state)
{
  auto poly = BrazilPolyconic();
  AgainstProj(state, BrazilPoints(), [&](TGIS_Point3D &p) { poly->Project3D_Ref(p); }, ProjBrazilPolyconic(),
              PJ_FWD);
}

void Projections_PolyconicInverse(benchmark::State &state)
{
  auto poly = BrazilPolyconic();
  const std::vector<TGIS_Point3D> projected = ProjBenchProjected(*poly, BrazilPoints());
  AgainstProj(state, projected, [&](TGIS_Point3D &p) { poly->Unproject3D_Ref(p); }, ProjBrazilPolyconic(), PJ_INV);
}

} // namespace

BENCHMARK(Projections_PolyconicForward)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Projections_PolyconicInverse)->UseManualTime()->Unit(benchmark::kMillisecond);
