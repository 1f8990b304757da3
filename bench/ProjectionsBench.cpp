// Projecting and unprojecting a million points in UTM zone 33, web Mercator, Lambert-93, LAEA
// Europe and the oblique Mercator of Malaya, on working copies from the projection list as a
// projected coordinate system uses them.
//
// items_per_second is points per second. The UTM runs, the Lambert conformal cone (RGF93 /
// Lambert-93 on GRS 1980), the Lambert azimuthal equal-area (ETRS89 / LAEA Europe) and the Hotine
// oblique Mercator variant A (the RSO Malaya parameters on GRS 1980) are timed against PROJ's
// library on the same points in the same run (for UTM its series form, "+approx",
// which is the one ours uses). The web Mercator runs are also timed against the bare spherical
// formulas over the same points ("vs_bare": our time over theirs), which shows what the shared
// steps cost (parameter check, clamping, wrapping, failure marker, one virtual call).

#include "gis/core/GisAngles.h"
#include "ProjBenchPoints.h"
#include "ProjReference.h"

#include "gis/cs/GisCsDatum.h"
#include "gis/cs/GisCsProjList.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double WebRadius = 6378137;

std::unique_ptr<TGIS_CSProjAbstract> Utm33()
{
  auto utm = GisCSProjListInstance()->ByEPSG(810063)->CreateCopy();
  utm->SetZone(33);
  utm->SetDatum(GisCSDatumListInstance()->ByEPSG(6326));
  return utm;
}

std::unique_ptr<TGIS_CSProjAbstract> WebMercator()
{
  auto web = GisCSProjListInstance()->ByEPSG(1024)->CreateCopy();
  web->SetDatum(GisCSDatumListInstance()->ByEPSG(6326));
  return web;
}

const std::vector<TGIS_Point3D> &Utm33Points()
{
  static const std::vector<TGIS_Point3D> points = ProjBenchPoints(12, 18, -80, 84);
  return points;
}

const std::vector<TGIS_Point3D> &WorldPoints()
{
  static const std::vector<TGIS_Point3D> points = ProjBenchPoints(-180, 180, -85, 85);
  return points;
}

const TProjReference &ProjUtm33()
{
  static const TProjReference proj("+proj=utm +zone=33 +approx +ellps=WGS84");
  return proj;
}

void Projections_UtmForward(benchmark::State &state)
{
  auto utm = Utm33();
  AgainstProj(state, Utm33Points(), [&](TGIS_Point3D &p) { utm->Project3D_Ref(p); }, ProjUtm33(), PJ_FWD);
}

void Projections_UtmInverse(benchmark::State &state)
{
  auto utm = Utm33();
  const std::vector<TGIS_Point3D> projected = ProjBenchProjected(*utm, Utm33Points());
  AgainstProj(state, projected, [&](TGIS_Point3D &p) { utm->Unproject3D_Ref(p); }, ProjUtm33(), PJ_INV);
}

// Ours and the bare formulas over fresh copies of the same points, only the loops timed; our time
// is reported.
template <class Ours, class Bare>
void AgainstBare(benchmark::State &state, const std::vector<TGIS_Point3D> &_source, Ours _ours, Bare _bare)
{
  using Clock = std::chrono::steady_clock;
  std::vector<TGIS_Point3D> work(_source.size());
  double oursTotal = 0, bareTotal = 0;
  for (auto _ : state) {
    work = _source;
    const auto start = Clock::now();
    for (TGIS_Point3D &p : work)
      _ours(p);
    benchmark::DoNotOptimize(work.data());
    const double oursSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    work = _source;
    const auto again = Clock::now();
    for (TGIS_Point3D &p : work)
      _bare(p);
    benchmark::DoNotOptimize(work.data());
    bareTotal += std::chrono::duration<double>(Clock::now() - again).count();
    oursTotal += oursSeconds;
    state.SetIterationTime(oursSeconds);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * _source.size()));
  state.counters["vs_bare"] = bareTotal > 0 ? oursTotal / bareTotal : 0;
}

void Projections_WebMercatorForward(benchmark::State &state)
{
  auto web = WebMercator();
  AgainstBare(
      state, WorldPoints(), [&](TGIS_Point3D &p) { web->Project3D_Ref(p); },
      [](TGIS_Point3D &p) {
        p.X = WebRadius * p.X;
        p.Y = WebRadius * std::log(std::tan(std::numbers::pi / 4 + 0.5 * p.Y));
      });
}

void Projections_WebMercatorInverse(benchmark::State &state)
{
  auto web = WebMercator();
  const std::vector<TGIS_Point3D> projected = ProjBenchProjected(*web, WorldPoints());
  AgainstBare(
      state, projected, [&](TGIS_Point3D &p) { web->Unproject3D_Ref(p); },
      [](TGIS_Point3D &p) {
        p.X = p.X / WebRadius;
        p.Y = std::numbers::pi / 2 - 2 * std::atan(std::exp(-p.Y / WebRadius));
      });
}

std::unique_ptr<TGIS_CSProjAbstract> Lambert93()
{
  auto lcc = GisCSProjListInstance()->ByEPSG(9802)->CreateCopy();
  lcc->SetStandardParallel_1(49 * DegToRad);
  lcc->SetStandardParallel_2(44 * DegToRad);
  lcc->SetLatitudeOfOrigin(46.5 * DegToRad);
  lcc->SetCentralMeridian(3 * DegToRad);
  lcc->SetFalseEasting(700000);
  lcc->SetFalseNorthing(6600000);
  lcc->SetDatum(GisCSDatumListInstance()->ByEPSG(6019));
  return lcc;
}

const TProjReference &ProjLambert93()
{
  static const TProjReference proj(
      "+proj=lcc +lat_1=49 +lat_2=44 +lat_0=46.5 +lon_0=3 +x_0=700000 +y_0=6600000 +ellps=GRS80");
  return proj;
}

const std::vector<TGIS_Point3D> &FrancePoints()
{
  static const std::vector<TGIS_Point3D> points = ProjBenchPoints(-5, 10, 41, 52);
  return points;
}

void Projections_Lambert93Forward(benchmark::State &state)
{
  auto lcc = Lambert93();
  AgainstProj(state, FrancePoints(), [&](TGIS_Point3D &p) { lcc->Project3D_Ref(p); }, ProjLambert93(), PJ_FWD);
}

void Projections_Lambert93Inverse(benchmark::State &state)
{
  auto lcc = Lambert93();
  const std::vector<TGIS_Point3D> projected = ProjBenchProjected(*lcc, FrancePoints());
  AgainstProj(state, projected, [&](TGIS_Point3D &p) { lcc->Unproject3D_Ref(p); }, ProjLambert93(), PJ_INV);
}

// ETRS89 / LAEA Europe (EPSG:3035).
std::unique_ptr<TGIS_CSProjAbstract> LaeaEurope()
{
  auto laea = GisCSProjListInstance()->ByEPSG(9821)->CreateCopy();
  laea->SetLatitudeOfOrigin(52 * DegToRad);
  laea->SetCentralMeridian(10 * DegToRad);
  laea->SetFalseEasting(4321000);
  laea->SetFalseNorthing(3210000);
  laea->SetDatum(GisCSDatumListInstance()->ByEPSG(6019));
  return laea;
}

const TProjReference &ProjLaeaEurope()
{
  static const TProjReference proj("+proj=laea +lat_0=52 +lon_0=10 +x_0=4321000 +y_0=3210000 +ellps=GRS80");
  return proj;
}

const std::vector<TGIS_Point3D> &EuropePoints()
{
  static const std::vector<TGIS_Point3D> points = ProjBenchPoints(-25, 40, 35, 71);
  return points;
}

void Projections_LaeaEuropeForward(benchmark::State &state)
{
  auto laea = LaeaEurope();
  AgainstProj(state, EuropePoints(), [&](TGIS_Point3D &p) { laea->Project3D_Ref(p); }, ProjLaeaEurope(), PJ_FWD);
}

void Projections_LaeaEuropeInverse(benchmark::State &state)
{
  auto laea = LaeaEurope();
  const std::vector<TGIS_Point3D> projected = ProjBenchProjected(*laea, EuropePoints());
  AgainstProj(state, projected, [&](TGIS_Point3D &p) { laea->Unproject3D_Ref(p); }, ProjLaeaEurope(), PJ_INV);
}

// Hotine oblique Mercator variant A (EPSG method 9812) with the parameters of RSO Malaya (EPSG 3168),
// on GRS 1980.
std::unique_ptr<TGIS_CSProjAbstract> HotineMalaya()
{
  auto omerc = GisCSProjListInstance()->ByEPSG(9812)->CreateCopy();
  omerc->SetLatitudeOfCenter(4 * DegToRad);
  omerc->SetLongitudeOfCenter(102.25 * DegToRad);
  omerc->SetAzimuth(323.0257905 * DegToRad);
  omerc->SetXYPlaneRotation(323.1301023611111 * DegToRad);
  omerc->SetScaleFactor(0.99984);
  omerc->SetFalseEasting(804670.24);
  omerc->SetFalseNorthing(0);
  omerc->SetDatum(GisCSDatumListInstance()->ByEPSG(6019));
  return omerc;
}

const TProjReference &ProjHotineMalaya()
{
  static const TProjReference proj("+proj=omerc +no_uoff +lat_0=4 +lonc=102.25 +alpha=323.0257905 "
                                   "+gamma=323.1301023611111 +k=0.99984 +x_0=804670.24 +y_0=0 +ellps=GRS80");
  return proj;
}

const std::vector<TGIS_Point3D> &MalayaPoints()
{
  static const std::vector<TGIS_Point3D> points = ProjBenchPoints(99.5, 105, 1, 7);
  return points;
}

void Projections_HotineVariantAForward(benchmark::State &state)
{
  auto omerc = HotineMalaya();
  AgainstProj(state, MalayaPoints(), [&](TGIS_Point3D &p) { omerc->Project3D_Ref(p); }, ProjHotineMalaya(), PJ_FWD);
}

void Projections_HotineVariantAInverse(benchmark::State &state)
{
  auto omerc = HotineMalaya();
  const std::vector<TGIS_Point3D> projected = ProjBenchProjected(*omerc, MalayaPoints());
  AgainstProj(state, projected, [&](TGIS_Point3D &p) { omerc->Unproject3D_Ref(p); }, ProjHotineMalaya(), PJ_INV);
}

} // namespace

BENCHMARK(Projections_HotineVariantAForward)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Projections_HotineVariantAInverse)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Projections_LaeaEuropeForward)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Projections_LaeaEuropeInverse)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Projections_Lambert93Forward)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Projections_Lambert93Inverse)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Projections_UtmForward)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Projections_UtmInverse)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Projections_WebMercatorForward)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Projections_WebMercatorInverse)->UseManualTime()->Unit(benchmark::kMillisecond);
