// The set-up of the projected catalogue (part of the program's start-up) against PROJ's library
// making the same systems from its database in the same run.

#include "AgainstReference.h"

#include "gis/cs/GisCsGeographicList.h"
#include "gis/cs/GisCsProjList.h"
#include "gis/cs/GisCsProjectedSteps.h"
#include "gis/cs/GisCsUnits.h"

#include <proj.h>

#include <set>
#include <string>
#include <vector>

namespace {

// The built-in rows this build can register: every row once all projection classes are built in;
// until then the rows of the methods present and the aliases of what remains.
class TBenchSteps
{
public:
  TBenchSteps()
  {
    const TGIS_CSProjectedSteps &all = GisCSProjectedBuiltInSteps();
    std::set<int32_t> kept;
    const auto keep = [&](std::span<const TGIS_CSProjectedRow> _rows, std::vector<TGIS_CSProjectedRow> &_into) {
      for (const TGIS_CSProjectedRow &row : _rows) {
        const bool alias = row.Step == gisCSProjectedRowAlias;
        if (alias ? kept.contains(row.Master) : GisCSProjListInstance()->ByEPSG(row.Projection) != nullptr) {
          _into.push_back(row);
          if (!alias)
            kept.insert(row.Code);
        } else if (!alias) {
          ++Skipped;
        }
      }
    };
    keep(all.EpsgSystems, FEpsg);
    keep(all.EsriSystems, FEsri);
    keep(all.EsriAliases, FAliases);
    keep(all.WebMercator, FWebMercator);
    Steps = {FEpsg, FEsri, FAliases, FWebMercator};
    for (const TGIS_CSProjectedRow &row : FEpsg)
      EpsgCodes.push_back(std::to_string(row.Code));
    for (const TGIS_CSProjectedRow &row : FEsri)
      if (row.Step == gisCSProjectedRowAdd)
        EsriCodes.push_back(std::to_string(row.Code));
  }

  TGIS_CSProjectedSteps Steps;
  std::vector<std::string> EpsgCodes, EsriCodes;
  int Skipped = 0;

private:
  std::vector<TGIS_CSProjectedRow> FEpsg, FEsri, FAliases, FWebMercator;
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
  static const TBenchSteps steps;
  const TGIS_CSProjectedSteps *previous = GisCSUseProjectedSteps(&steps.Steps);
  int32_t entries = 0;
  AgainstReference(
      state, int64_t(steps.EpsgCodes.size() + steps.EsriCodes.size()),
      [&] {
        TGIS_CSProjectedCoordinateSystemList catalogue(nullptr);
        entries = catalogue.Count();
        return entries;
      },
      [&] { return ProjMakes(steps.EpsgCodes, steps.EsriCodes); });
  GisCSUseProjectedSteps(previous);
  state.counters["entries"] = entries;
  state.counters["systems_not_in_build"] = steps.Skipped;
}

} // namespace

BENCHMARK(CsCatalogue_ProjectedSetUp)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
