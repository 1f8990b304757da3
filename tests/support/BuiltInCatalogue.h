#pragma once

#include "gis/cs/GisCsCatalogues.h"
#include "gis/cs/GisCsProjList.h"
#include "gis/cs/GisCsProjectedSteps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

// The projected catalogue's built-in rows in the tests. A row whose method no projection class of
// this build takes would end the set-up; until every class is built, a test program that registers
// BuiltInCatalogueEnvironment uses the rows it can (those of the methods present, and the aliases of
// what remains), and the tests that need the whole catalogue are skipped, naming the missing methods:
//
//   [[maybe_unused]] ::testing::Environment *const environment =
//       ::testing::AddGlobalTestEnvironment(new BuiltInCatalogueEnvironment);

// The methods of the built-in rows that the projection list of this build does not hold.
const std::set<int32_t> &MissingBuiltInMethods();
// "9802, 9822, ..." of MissingBuiltInMethods.
std::string MissingBuiltInMethodsText();

// Every method of the built-in rows has its class: a missing one fails the test, naming the methods.
#define REQUIRE_WHOLE_CATALOGUE()                                                                                      \
  do {                                                                                                                 \
    if (!MissingBuiltInMethods().empty())                                                                              \
      GTEST_FAIL() << "the whole catalogue needs the projection classes of methods " << MissingBuiltInMethodsText();   \
  } while (false)

// Puts the given steps in place for the life of the object, and the ones before back afterwards;
// the catalogues are freed on both ends, so that the next accessor call makes them afresh.
class TProjectedStepsInPlace
{
public:
  explicit TProjectedStepsInPlace(const TGIS_CSProjectedSteps &_steps);
  ~TProjectedStepsInPlace();
  TProjectedStepsInPlace(const TProjectedStepsInPlace &) = delete;
  TProjectedStepsInPlace &operator=(const TProjectedStepsInPlace &) = delete;

private:
  const TGIS_CSProjectedSteps *FPrevious;
};

namespace BuiltInCatalogue {

// Whether the projection list of this build holds the method, found from its registrations alone:
// making the list would make the datum catalogue and draw automatic codes before any test runs.
inline bool MethodPresent(int32_t _method, int _depth = 0)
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
} // namespace BuiltInCatalogue

inline const std::set<int32_t> &MissingBuiltInMethods()
{
  static const std::set<int32_t> missing = [] {
    std::set<int32_t> result;
    const TGIS_CSProjectedSteps &all = GisCSProjectedBuiltInSteps();
    for (const auto &rows : {all.EpsgSystems, all.EsriSystems, all.EsriAliases, all.WebMercator})
      for (const TGIS_CSProjectedRow &row : rows)
        if (row.Step != gisCSProjectedRowAlias && !BuiltInCatalogue::MethodPresent(row.Projection))
          result.insert(row.Projection);
    return result;
  }();
  return missing;
}

inline std::string MissingBuiltInMethodsText()
{
  std::string text;
  for (const int32_t method : MissingBuiltInMethods())
    text += (text.empty() ? "" : ", ") + std::to_string(method);
  return text;
}

inline TProjectedStepsInPlace::TProjectedStepsInPlace(const TGIS_CSProjectedSteps &_steps)
{
  GisCSFreeCatalogues();
  FPrevious = GisCSUseProjectedSteps(&_steps);
}

inline TProjectedStepsInPlace::~TProjectedStepsInPlace()
{
  GisCSUseProjectedSteps(FPrevious);
  GisCSFreeCatalogues();
}

// Registers what can be registered when some classes are missing, before any test runs.
class BuiltInCatalogueEnvironment : public ::testing::Environment
{
public:
  void SetUp() override
  {
    if (!MissingBuiltInMethods().empty()) {
      static const BuiltInCatalogue::TRegistrableSteps registrable;
      GisCSUseProjectedSteps(&registrable.Steps);
    }
  }
};
