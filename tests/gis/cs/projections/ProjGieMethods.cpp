// The methods of PROJ that a projection class here stands for, with PROJ's parameters under this
// kernel's names.

#include "ProjGie.h"

namespace {

const std::map<std::string, TGIS_CSProjParameter> TwoParallels = {{"lat_1", gppStandardParallel_1},
                                                                  {"lat_2", gppStandardParallel_2}};
const std::map<std::string, TGIS_CSProjParameter> TwoPoints = {
    {"lat_1", gppLatitudeOfPoint_1}, {"lon_1", gppLongitudeOfPoint_1},
    {"lat_2", gppLatitudeOfPoint_2}, {"lon_2", gppLongitudeOfPoint_2}};

} // namespace

const std::vector<TGieMethod> &GieMethods()
{
  static const std::vector<TGieMethod> methods = {
      {"imw_p", 810119, GieWith(TwoParallels)},
      {"aea", 9822, GieWith(TwoParallels)},
      {"lcc", 9802, GieWith(TwoParallels)},
      {"eqdc", 810024, GieWith(TwoParallels)},
      {"laea", 9821, GieWith({})},
      {"aeqd", 810003, GieWith({})},
      {"stere", 810054, GieWith({{"lat_ts", gppStandardParallel_1}})},
      {"sterea", 9809, GieWith({})},
      {"omerc", 810044, GieWith(TwoPoints)},
      {"ocea", 810075, GieWith(TwoPoints)},
      {"ocea", 810074, GieWith({{"alpha", gppAzimuth}, {"lonc", gppLongitudeOfCenter}}), "alpha"},
      {"krovak", 9819,
       {{"lat_0", gppLatitudeOfCenter},
        {"lon_0", gppLongitudeOfCenter},
        {"k", gppScaleFactor},
        {"x_0", gppFalseEasting},
        {"y_0", gppFalseNorthing}},
       nullptr,
       true},
  };
  return methods;
}
