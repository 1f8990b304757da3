#include "tests/gis/cs/CsBuiltInCatalogue.h"

#include "gis/cs/GisCsCatalogues.h"
#include "gis/cs/GisCsProjList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Whether the projection list of this build holds the method, found from its registrations alone:
// making the list would make the datum catalogue and draw automatic codes before any test runs.
bool MethodPresent(int32_t _method, int _depth = 0)
{
  for (const TGIS_CSProjRegistration &row : GisCSProjRegistrations())
    if (row.Code == _method && GisCSProjClassBuiltIn(QStringView(row.ClassName)))
      return row.Master == 0 || (_depth < 4 && MethodPresent(row.Master, _depth + 1));
  return false;
}

// The built-in rows that the classes of this build can register, step by step.
class TRegistrableSteps
{
public:
  TRegistrableSteps()
  {
    const TGIS_CSProjectedSteps &all = GisCSProjectedBuiltInSteps();
    std::set<int32_t> kept;
    const auto keep = [&](std::span<const TGIS_CSProjectedRow> _rows, std::vector<TGIS_CSProjectedRow> &_into) {
      for (const TGIS_CSProjectedRow &row : _rows) {
        const bool alias = row.Step == gisCSProjectedRowAlias;
        if (alias ? kept.contains(row.Master) : MethodPresent(row.Projection)) {
          _into.push_back(row);
          if (!alias)
            kept.insert(row.Code);
        }
      }
    };
    keep(all.EpsgSystems, FEpsg);
    keep(all.EsriSystems, FEsri);
    keep(all.EsriAliases, FAliases);
    keep(all.WebMercator, FWebMercator);
    Steps = {FEpsg, FEsri, FAliases, FWebMercator};
  }

  TGIS_CSProjectedSteps Steps;

private:
  std::vector<TGIS_CSProjectedRow> FEpsg, FEsri, FAliases, FWebMercator;
};

// Registers what can be registered when some classes are missing, before any test runs.
class TBuiltInCatalogueEnvironment : public testing::Environment
{
public:
  void SetUp() override
  {
    if (!MissingBuiltInMethods().empty()) {
      static const TRegistrableSteps registrable;
      GisCSUseProjectedSteps(&registrable.Steps);
    }
  }
};

[[maybe_unused]] testing::Environment *const Environment =
    testing::AddGlobalTestEnvironment(new TBuiltInCatalogueEnvironment);

} // namespace

const std::set<int32_t> &MissingBuiltInMethods()
{
  static const std::set<int32_t> missing = [] {
    std::set<int32_t> result;
    const TGIS_CSProjectedSteps &all = GisCSProjectedBuiltInSteps();
    for (const auto &rows : {all.EpsgSystems, all.EsriSystems, all.EsriAliases, all.WebMercator})
      for (const TGIS_CSProjectedRow &row : rows)
        if (row.Step != gisCSProjectedRowAlias && !MethodPresent(row.Projection))
          result.insert(row.Projection);
    return result;
  }();
  return missing;
}

std::string MissingBuiltInMethodsText()
{
  std::string text;
  for (const int32_t method : MissingBuiltInMethods())
    text += (text.empty() ? "" : ", ") + std::to_string(method);
  return text;
}

TProjectedStepsInPlace::TProjectedStepsInPlace(const TGIS_CSProjectedSteps &_steps)
{
  GisCSFreeCatalogues();
  FPrevious = GisCSUseProjectedSteps(&_steps);
}

TProjectedStepsInPlace::~TProjectedStepsInPlace()
{
  GisCSUseProjectedSteps(FPrevious);
  GisCSFreeCatalogues();
}
