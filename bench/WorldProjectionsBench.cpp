// A million points forward and inverse in Mollweide's projection on the sphere of the WGS 84
// semi-major axis, against PROJ's "moll" through its library on the same points in the same run.

#include "ProjBenchPoints.h"
#include "ProjReference.h"

#include "gis/cs/GisCsDatum.h"
#include "gis/cs/GisCsProjList.h"

#include <benchmark/benchmark.h>

namespace {

std::unique_ptr<TGIS_CSProjAbstract> Mollweide()
{
  auto moll = GisCSProjListInstance()->ByEPSG(810040)->CreateCopy();
  moll->SetDatum(GisCSDatumListInstance()->ByEPSG(6326));
  return moll;
}

const TProjReference &ProjMollweide()
{
  static const TProjReference proj("+proj=moll +lon_0=0 +x_0=0 +y_0=0 +R=6378137");
  return proj;
}

const std::vector<TGIS_Point3D> &WorldPoints()
{
  static const std::vector<TGIS_Point3D> points = ProjBenchPoints(-179.9, 179.9, -89.9, 89.9);
  return points;
}

void Projections_MollweideForward(benchmark::State &state)
{
  auto moll = Mollweide();
  AgainstProj(state, WorldPoints(), [&](TGIS_Point3D &p) { moll->Project3D_Ref(p); }, ProjMollweide(), PJ_FWD);
}

void Projections_MollweideInverse(benchmark::State &state)
{
  auto moll = Mollweide();
  const std::vector<TGIS_Point3D> projected = ProjBenchProjected(*moll, WorldPoints());
  AgainstProj(state, projected, [&](TGIS_Point3D &p) { moll->Unproject3D_Ref(p); }, ProjMollweide(), PJ_INV);
}

} // namespace

BENCHMARK(Projections_MollweideForward)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Projections_MollweideInverse)->UseManualTime()->Unit(benchmark::kMillisecond);
