#pragma once

#include "gis/cs/GisCsCatalogues.h"
#include "gis/cs/GisCsProjectedSteps.h"

// Puts the given steps in place for the life of the object, and the ones before back afterwards;
// the catalogues are freed on both ends, so that the next accessor call makes them afresh.
class TProjectedStepsInPlace
{
public:
  explicit TProjectedStepsInPlace(const TGIS_CSProjectedSteps &_steps)
  {
    GisCSFreeCatalogues();
    FPrevious = GisCSUseProjectedSteps(&_steps);
  }
  ~TProjectedStepsInPlace()
  {
    GisCSUseProjectedSteps(FPrevious);
    GisCSFreeCatalogues();
  }
  TProjectedStepsInPlace(const TProjectedStepsInPlace &) = delete;
  TProjectedStepsInPlace &operator=(const TProjectedStepsInPlace &) = delete;

private:
  const TGIS_CSProjectedSteps *FPrevious;
};
