// A million points geodetic -> geocentric -> geodetic through the geocentric projection against
// PROJ's "cart" through its library; a million MGRS texts at 1 m against GeographicLib (UTMUPS
// then MGRS::Forward, as ours goes from longitude and latitude). Both in the same run, on the
// same points.

#include "gis/core/GisAngles.h"
#include "AgainstReference.h"
#include "ProjBenchPoints.h"
#include "ProjReference.h"

#include "gis/cs/GisCsDatum.h"
#include "gis/cs/GisCsProjList.h"

#include <GeographicLib/MGRS.hpp>
#include <GeographicLib/UTMUPS.hpp>

#include <benchmark/benchmark.h>

#include <string>

namespace {


std::vector<TGIS_Point3D> WithHeights(std::vector<TGIS_Point3D> _points)
{
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> height(-1000, 10000);
  for (TGIS_Point3D &p : _points)
    p.Z = height(random);
  return _points;
}

void Projections_GeocentricRoundTrip(benchmark::State &state)
{
  auto cart = GisCSProjListInstance()->ByEPSG(810129)->CreateCopy();
  cart->SetDatum(GisCSDatumListInstance()->ByEPSG(6326));
  static const TProjReference proj("+proj=cart +ellps=WGS84");
  static const std::vector<TGIS_Point3D> source = WithHeights(ProjBenchPoints(-180, 180, -90, 90));
  std::vector<TGIS_Point3D> ours(source.size());
  std::vector<TGIS_Point3D> theirs(source.size());
  AgainstReference(
      state, int64_t(source.size()),
      [&] {
        ours = source;
        for (TGIS_Point3D &p : ours) {
          cart->Project3D_Ref(p);
          cart->Unproject3D_Ref(p);
        }
        return ours.data();
      },
      [&] {
        theirs = source;
        proj.Forward3D(theirs);
        proj.Inverse3D(theirs);
        return theirs.data();
      });
}

void GridReferences_MgrsForward(benchmark::State &state)
{
  auto copy = GisCSProjListInstance()->ByEPSG(810123)->CreateCopy();
  auto *mgrs = dynamic_cast<TGIS_CSProjGridAbstract *>(copy.get());
  // Inside the UTM grid and out of the Norway and Svalbard zones, where both write the same.
  static const std::vector<TGIS_Point3D> points = ProjBenchPoints(-180, 180, -80, 56);
  QString last;
  std::string theirs;
  AgainstReference(
      state, int64_t(points.size()),
      [&] {
        for (const TGIS_Point3D &p : points)
          last = mgrs->ProjectedTxt(TGIS_Point{p.X, p.Y}, 5);
        return last.size();
      },
      [&] {
        for (const TGIS_Point3D &p : points) {
          int zone;
          bool north;
          double x, y;
          const double lat = p.Y / DegToRad;
          GeographicLib::UTMUPS::Forward(lat, p.X / DegToRad, zone, north, x, y);
          GeographicLib::MGRS::Forward(zone, north, x, y, lat, 5, theirs);
        }
        return theirs.size();
      });
}

} // namespace

BENCHMARK(Projections_GeocentricRoundTrip)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(GridReferences_MgrsForward)->UseManualTime()->Unit(benchmark::kMillisecond);
