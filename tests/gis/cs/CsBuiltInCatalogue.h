#pragma once

#include "gis/cs/GisCsProjectedSteps.h"

#include <cstdint>
#include <set>
#include <string>

// The projected catalogue's built-in rows in the tests. A row whose method no projection class of
// this build takes would end the set-up; until every class is built, the test program registers
// the rows it can (those of the methods present, and the aliases of what remains), and the tests
// that need the whole catalogue are skipped, naming the methods that are missing.

// The methods of the built-in rows that the projection list of this build does not hold.
const std::set<int32_t> &MissingBuiltInMethods();
// "9802, 9822, ..." of MissingBuiltInMethods.
std::string MissingBuiltInMethodsText();

// Skips the test when the whole catalogue cannot be built.
#define SKIP_UNLESS_WHOLE_CATALOGUE()                                                                                  \
  do {                                                                                                                 \
    if (!MissingBuiltInMethods().empty())                                                                              \
      GTEST_SKIP() << "the whole catalogue needs the projection classes of methods " << MissingBuiltInMethodsText();   \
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
