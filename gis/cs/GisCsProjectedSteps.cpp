/*
 * Holds the row tables a projected catalogue is set up from, one per step, and a process-wide
 * pointer that can put another set in their place. Null stands for the built-in set, so readers
 * get the built-in tables until a caller swaps in others. Swapping stores only the address:
 * nothing is copied or freed here.
 */
#include "gis/cs/GisCsProjectedSteps.h"

#include <atomic>

namespace {

constexpr TGIS_CSProjectedRow EpsgSystemRows[] = {
#include "gis/cs/GisCsProjectedData.inc"
};

constexpr TGIS_CSProjectedRow EsriSystemRows[] = {
#include "gis/cs/GisCsEsriSystemsData.inc"
};

constexpr TGIS_CSProjectedRow EsriAliasRows[] = {
#include "gis/cs/GisCsProjectedAliasData.inc"
};

// Four codes and names under which web maps know the spherical Mercator of 3785, then 3785 itself
// given the Mercator 1SP method on its sphere (4055) in place of the spherical-only 9841.
constexpr std::int32_t PopularVisualisationMercator = 3785;
constexpr TGIS_CSProjectedRow WebMercatorRows[] = {
    {gisCSProjectedRowAlias, 900013, u"Google_Maps_Global_Mercator", 0, 0, 0, {}, false, 0,
     PopularVisualisationMercator},
    {gisCSProjectedRowAlias, 900913, u"Spherical_Mercator", 0, 0, 0, {}, false, 0, PopularVisualisationMercator},
    {gisCSProjectedRowAlias, 102100, u"Spherical_Mercator_ESRI_1", 0, 0, 0, {}, false, 0,
     PopularVisualisationMercator},
    {gisCSProjectedRowAlias, 102113, u"Spherical_Mercator_ESRI_2", 0, 0, 0, {}, false, 0,
     PopularVisualisationMercator},
    {gisCSProjectedRowFix, PopularVisualisationMercator, u"Popular_Visualisation_CRS_Mercator", 4055, 9001, 9804,
     {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false, 3544, 0},
};

// The spans only view the arrays above, which live as long as the process.
const TGIS_CSProjectedSteps BuiltInSteps{EpsgSystemRows, EsriSystemRows, EsriAliasRows, WebMercatorRows};

std::atomic<const TGIS_CSProjectedSteps *> CurrentSteps{nullptr};

} // namespace

const TGIS_CSProjectedSteps &GisCSProjectedBuiltInSteps()
{
  return BuiltInSteps;
}

const TGIS_CSProjectedSteps &GisCSProjectedSteps()
{
  const TGIS_CSProjectedSteps *steps = CurrentSteps.load();
  return steps ? *steps : BuiltInSteps;
}

const TGIS_CSProjectedSteps *GisCSUseProjectedSteps(const TGIS_CSProjectedSteps *_steps)
{
  // Swapping and fetching the former pointer is one atomic step, so a caller can later hand the
  // result back, null included, to restore what was there.
  return CurrentSteps.exchange(_steps);
}
