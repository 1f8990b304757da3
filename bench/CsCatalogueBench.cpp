// The set-up of the projected catalogue (part of the program's start-up) against PROJ's library
// making the same systems from its database in the same run.
// Measured on a shared 8-core machine under load: the whole catalogue (7,105 entries) in 31.6 ms,
// PROJ making its 4,180 systems in about 1.17 s (vs_reference 0.027); the goal is under 50 ms.

#include "AgainstReference.h"
#include "bench/BenchRuns.h"

#include "gis/cs/GisCsGeographicList.h"
#include "gis/cs/GisCsProjList.h"
#include "gis/cs/GisCsProjectedSteps.h"
#include "gis/cs/GisCsUnits.h"

#include <proj.h>

#include <string>
#include <vector>

namespace {

// The codes of the systems the catalogue builds (not its aliases): the EPSG step and the ESRI-defined systems.
struct TSystemCodes
{
  TSystemCodes()
  {
    const TGIS_CSProjectedSteps &steps = GisCSProjectedBuiltInSteps();
    for (const TGIS_CSProjectedRow &row : steps.EpsgSystems)
      Epsg.push_back(std::to_string(row.Code));
    for (const TGIS_CSProjectedRow &row : steps.EsriSystems)
      if (row.Step == gisCSProjectedRowAdd)
        Esri.push_back(std::to_string(row.Code));
  }

  std::vector<std::string> Epsg, Esri;
};

// PROJ makes each system from its database in a fresh context and destroys it; ESRI codes that
// PROJ no longer knows under the same number are passed over.
int ProjMakes(const std::vector<std::string> &_epsg, const std::vector<std::string> &_esri)
{
  PJ_CONTEXT *context = proj_context_create();
  proj_log_level(context, PJ_LOG_NONE);
  int made = 0;
  for (const auto &[authority, codes] : {std::pair{"EPSG", &_epsg}, std::pair{"ESRI", &_esri}})
    for (const std::string &code : *codes)
      if (PJ *crs = proj_create_from_database(context, authority, code.c_str(), PJ_CATEGORY_CRS, false, nullptr)) {
        ++made;
        proj_destroy(crs);
      }
  proj_context_destroy(context);
  return made;
}

void CsCatalogue_ProjectedSetUp(benchmark::State &state)
{
  // The other catalogues exist before, as they do when a program asks for the projected one.
  GisCSGeographicCoordinateSystemListInstance();
  GisCSUnitsListInstance();
  GisCSProjListInstance();
  static const TSystemCodes codes;
  int32_t entries = 0;
  int made = 0;
  AgainstReference(
      state, int64_t(codes.Epsg.size() + codes.Esri.size()),
      [&] {
        // A list made with no process-wide one set up owns its storage and runs the whole set-up.
        TGIS_CSProjectedCoordinateSystemList catalogue(nullptr);
        entries = catalogue.Count();
        return entries;
      },
      [&] {
        made = ProjMakes(codes.Epsg, codes.Esri);
        return made;
      });
  state.counters["entries"] = entries;
  state.counters["proj_systems"] = made;
}

} // namespace

BENCHMARK(CsCatalogue_ProjectedSetUp)->UseManualTime()->Unit(benchmark::kMillisecond)->Apply(MinTimeOrOnce<2>);
