// The methods of PROJ that a projection class here stands for, with PROJ's parameters under this
// kernel's names.

#include "ProjGie.h"

namespace {

using TGieParameters = std::map<std::string, TGIS_CSProjParameter>;

// Both parallels of a conic, PROJ's word on the left and the kernel's parameter on the right. The
// row of imw_p uses the map too, so it is not tied to cones.
const TGieParameters TwoParallels = {{"lat_1", gppStandardParallel_1}, {"lat_2", gppStandardParallel_2}};
// The words lat_1 and lat_2 stand in TwoParallels too, but here they are the latitudes of two
// points and go to other parameters. A row takes one map or the other: were the two joined with
// Plus, only the first meaning of these words would be left.
const TGieParameters TwoPoints = {{"lat_1", gppLatitudeOfPoint_1},
                                  {"lon_1", gppLongitudeOfPoint_1},
                                  {"lat_2", gppLatitudeOfPoint_2},
                                  {"lon_2", gppLongitudeOfPoint_2}};
// The shift of the coordinates alone, for rows that bring no other words, such as mil_os and gs50,
// or that join it to words of their own with Plus, as tpeqd and urmfps do.
const TGieParameters FalseOrigin = {{"x_0", gppFalseEasting}, {"y_0", gppFalseNorthing}};

// The origin's latitude and longitude as the centre of the oblique forms.
TGieParameters AtCentre(TGieParameters _extra)
{
  // insert leaves a word that is already there alone, so a mapping in _extra wins over the one
  // added here. The longitude is left to the caller because its word differs: somerc passes lon_0,
  // the omerc rows lonc. k and k_0 are two spellings of one scale factor. With lonc and alpha in
  // _extra the result holds 2 + 5 = 7 words.
  _extra.insert({{"lat_0", gppLatitudeOfCenter},
                 {"x_0", gppFalseEasting},
                 {"y_0", gppFalseNorthing},
                 {"k", gppScaleFactor},
                 {"k_0", gppScaleFactor}});
  return _extra;
}

// Joins two maps and leaves both originals as they are: _a arrives as a copy, which is filled and
// returned. This is why the shared constants can be passed in any number of rows.
TGieParameters Plus(TGieParameters _a, const TGieParameters &_b)
{
  // A word in both maps keeps the meaning it has in _a, so the order of the arguments matters when
  // they overlap. TwoPoints and FalseOrigin do not overlap and give 4 + 2 = 6 words.
  _a.insert(_b.begin(), _b.end());
  return _a;
}

bool IsSouth(const TGieWords &_words)
{
  // Only the presence of the word counts; a value written after it is not looked at. The three
  // pole and hemisphere functions below all ask here, so they read +south alike.
  return _words.count("south") > 0;
}

// A zone south of the equator is the zone's number negated.
void UtmHemisphere(TGIS_CSProjAbstract &_proj, const TGieWords &_words)
{
  // The sign is flipped on the zone the class already holds, so +zone has to be set before this
  // runs: 33 becomes -33. It may run only once on a projection, since a second run would turn -33
  // back into 33.
  if (IsSouth(_words))
    _proj.SetZone(-_proj.GetZone());
}

// The sign of the latitude of origin picks the pole.
void UpsPole(TGIS_CSProjAbstract &_proj, const TGieWords &_words)
{
  // The row of ups maps no words at all, so within this table the latitude comes from here alone:
  // -90 degrees with +south and 90 without, turned into radians by Deg.
  _proj.SetLatitudeOfOrigin((IsSouth(_words) ? -90 : 90) * Deg);
}

// The second standard parallel is the pole of the cone: the north pole unless +south.
void LambertEqualAreaConicPole(TGIS_CSProjAbstract &_proj, const TGieWords &_words)
{
  // The row of leac maps lat_1 but not lat_2, so a +lat_2 in the definition has no parameter to go
  // to and cannot compete with the pole set here.
  _proj.SetStandardParallel_2((IsSouth(_words) ? -90 : 90) * Deg);
}

// Without +lat_2 the cone touches at +lat_1, which is then the latitude of origin too unless
// +lat_0 is given.
void LambertConformalTangent(TGIS_CSProjAbstract &_proj, const TGieWords &_words)
{
  // With a second parallel given nothing is changed, not even a latitude of origin that the
  // definition leaves out.
  if (_words.count("lat_2"))
    return;
  // The first parallel is read back from the class, so +lat_1 has to be set before this runs. With
  // +lat_1=49 alone the second parallel and the latitude of origin both become 49 degrees; with
  // +lat_0=46 beside it the origin stays at 46 and only the second parallel follows.
  _proj.SetStandardParallel_2(_proj.GetStandardParallel_1());
  if (!_words.count("lat_0"))
    _proj.SetLatitudeOfOrigin(_proj.GetStandardParallel_1());
}

} // namespace

// Each row ties a PROJ name to the code of a class and to the words passed on to it. A name may
// stand in several rows: omerc has three and ocea two, which differ in their Requires and Lacks
// words, so a further variant needs words that set it apart. A code may repeat as well, as for
// tmerc and etmerc. Lacks can hold several words parted by spaces, as for chamb.
const std::vector<TGieMethod> &GieMethods()
{
  // Built on the first call from the maps above, which are set up at program start; a call from a
  // static initialiser in another source file could come before they exist. Short rows fill name,
  // code and parameters by position, the others name their fields in the order of declaration, so
  // moving a field of TGieMethod breaks both kinds. Some parameters carry a value their name does
  // not suggest: lat_b of airy goes into gppAzimuth, n of urmfps into gppScaleFactor.
  static const std::vector<TGieMethod> methods = {
      // conics
      {"aea", 9822, GieWith(TwoParallels)},
      {"eqdc", 810024, GieWith(TwoParallels)},
      {.Proj = "lcc", .Code = 9802, .Parameters = GieWith(TwoParallels), .Adjust = LambertConformalTangent},
      {"lcca", 9817, GieWith({})},
      {.Proj = "leac",
       .Code = 810002,
       .Parameters = GieWith({{"lat_1", gppStandardParallel_1}}),
       .Adjust = LambertEqualAreaConicPole},
      {"euler", 810047, GieWith(TwoParallels)},
      {"tissot", 810048, GieWith(TwoParallels)},
      {"murd1", 810049, GieWith(TwoParallels)},
      {"murd2", 810050, GieWith(TwoParallels)},
      {"murd3", 810051, GieWith(TwoParallels)},
      {"vitk1", 810052, GieWith(TwoParallels)},
      {"pconic", 810053, GieWith(TwoParallels)},
      {.Proj = "bipc", .Code = 810081, .Parameters = GieWith({}), .Implied = "ns"},
      {"bonne", 9827, GieWith({{"lat_1", gppStandardParallel_1}})},
      {"poly", 9818, GieWith({})},
      {.Proj = "imw_p", .Code = 810119, .Parameters = GieWith(TwoParallels), .Lacks = "lon_1"},
      {"rpoly", 810105, GieWith({{"lat_ts", gppStandardParallel_1}})},
      // cylindricals
      {"merc", 9805, GieWith({{"lat_ts", gppStandardParallel_1}})},
      {"tmerc", 9807, GieWith({})},
      {"etmerc", 9807, GieWith({})},
      {.Proj = "utm", .Code = 810063, .Parameters = {{"zone", gppZone}}, .Adjust = UtmHemisphere},
      {.Proj = "cass", .Code = 9806, .Parameters = GieWith({}), .Lacks = "hyperbolic"},
      {"cea", 810012, GieWith({{"lat_ts", gppStandardParallel_1}})},
      {"eqc", 1028, GieWith({{"lat_ts", gppStandardParallel_1}})},
      {"cc", 810011, GieWith({})},
      {"gall", 810088, GieWith({})},
      {"mill", 810034, GieWith({})},
      {"tcc", 810110, GieWith({})},
      {"tcea", 810111, GieWith({})},
      {"somerc", 9814, AtCentre({{"lon_0", gppLongitudeOfCenter}})},
      // Variant A: coordinates from the natural origin, the grid turned by +gamma.
      {.Proj = "omerc",
       .Code = 9812,
       .Parameters = AtCentre({{"lonc", gppLongitudeOfCenter}, {"alpha", gppAzimuth}, {"gamma", gppXYPlaneRotation}}),
       .Requires = "no_uoff",
       .Lacks = "no_rot"},
      {.Proj = "omerc",
       .Code = 810132,
       .Parameters = AtCentre({{"lonc", gppLongitudeOfCenter}, {"alpha", gppAzimuth}}),
       .Requires = "alpha",
       .Lacks = "no_rot"},
      {.Proj = "omerc", .Code = 810044, .Parameters = GieWith(TwoPoints), .Lacks = "no_rot"},
      {.Proj = "ocea",
       .Code = 810074,
       .Parameters = GieWith({{"alpha", gppAzimuth}, {"lonc", gppLongitudeOfCenter}}),
       .Requires = "alpha"},
      {"ocea", 810075, GieWith(TwoPoints)},
      {.Proj = "krovak",
       .Code = 9819,
       .Parameters = {{"lat_0", gppLatitudeOfCenter},
                      {"lon_0", gppLongitudeOfCenter},
                      {"k", gppScaleFactor},
                      {"x_0", gppFalseEasting},
                      {"y_0", gppFalseNorthing}},
       .KeepsClassDefaults = true},
      {"labrd", 810121, GieWith({{"azi", gppAzimuth}})},
      // azimuthals
      {"laea", 9821, GieWith({})},
      {.Proj = "aeqd", .Code = 810003, .Parameters = GieWith({}), .Lacks = "guam"},
      {"gnom", 810028, GieWith({})},
      {"ortho", 810058, GieWith({})},
      {.Proj = "airy", .Code = 810004, .Parameters = GieWith({{"lat_b", gppAzimuth}}), .Lacks = "no_cut"},
      {"stere", 810054, GieWith({{"lat_ts", gppStandardParallel_1}})},
      {"sterea", 9809, GieWith({})},
      {.Proj = "ups", .Code = 810056, .Parameters = {}, .Adjust = UpsPole},
      {"tpeqd", 810064, Plus(TwoPoints, FalseOrigin)},
      {.Proj = "chamb", .Code = 810120, .Parameters = GieWith({}), .Lacks = "lat_1 lon_1 lat_2 lon_2 lat_3 lon_3"},
      // the modified stereographics and the New Zealand grid: centres and surfaces of their own
      {.Proj = "mil_os", .Code = 810035, .Parameters = FalseOrigin, .KeepsClassDefaults = true},
      {.Proj = "lee_os", .Code = 810036, .Parameters = FalseOrigin, .KeepsClassDefaults = true},
      {.Proj = "gs48", .Code = 810037, .Parameters = FalseOrigin, .KeepsClassDefaults = true},
      {.Proj = "gs50", .Code = 810038, .Parameters = FalseOrigin, .KeepsClassDefaults = true},
      {.Proj = "alsk", .Code = 810039, .Parameters = FalseOrigin, .KeepsClassDefaults = true},
      {.Proj = "nzmg", .Code = 9811, .Parameters = {}, .KeepsClassDefaults = true},
      // pseudocylindricals and other world maps
      {"sinu", 810025, GieWith({})},
      {"moll", 810040, GieWith({})},
      {"wag4", 810041, GieWith({})},
      {"wag5", 810042, GieWith({})},
      {"robin", 810060, GieWith({})},
      {"goode", 810118, GieWith({})},
      {"eck1", 810015, GieWith({})},
      {"eck2", 810016, GieWith({})},
      {"eck3", 810017, GieWith({})},
      {"eck4", 810021, GieWith({})},
      {"eck5", 810022, GieWith({})},
      {"eck6", 810026, GieWith({})},
      {"putp1", 810018, GieWith({})},
      {"putp2", 810096, GieWith({})},
      {"putp3", 810097, GieWith({})},
      {"putp3p", 810098, GieWith({})},
      {"putp4p", 810099, GieWith({})},
      {"putp5", 810101, GieWith({})},
      {"putp5p", 810102, GieWith({})},
      {"putp6", 810103, GieWith({})},
      {"putp6p", 810104, GieWith({})},
      {"weren", 810100, GieWith({})},
      {"kav5", 810106, GieWith({})},
      {"kav7", 810020, GieWith({})},
      {"qua_aut", 810107, GieWith({})},
      {"mbt_s", 810108, GieWith({})},
      {"mbt_fps", 810095, GieWith({})},
      {"mbtfps", 810027, GieWith({})},
      {"mbtfpq", 810093, GieWith({})},
      {"mbtfpp", 810094, GieWith({})},
      {"fouc", 810109, GieWith({})},
      {.Proj = "fouc_s", .Code = 810086, .Parameters = GieWith({}), .Lacks = "n"},
      {"urmfps", 810113, Plus({{"lon_0", gppCentralMeridian}, {"n", gppScaleFactor}}, FalseOrigin)},
      {.Proj = "urm5", .Code = 810112, .Parameters = GieWith({}), .Lacks = "n q alpha"},
      {"wag1", 810114, GieWith({})},
      {"wag2", 810069, GieWith({})},
      {"wag3", 810070, GieWith({{"lat_ts", gppStandardParallel_1}})},
      {"wag6", 810019, GieWith({})},
      {"wag7", 810071, GieWith({})},
      {"wink1", 810072, GieWith({{"lat_ts", gppStandardParallel_1}})},
      {"wink2", 810073, GieWith({{"lat_1", gppStandardParallel_1}})},
      {"wintri", 810006, GieWith({{"lat_1", gppStandardParallel_1}})},
      {"aitoff", 810005, GieWith({})},
      {"loxim", 810032, GieWith({{"lat_1", gppStandardParallel_1}})},
      {"crast", 810084, GieWith({})},
      {"fahey", 810085, GieWith({})},
      {"collg", 810083, GieWith({})},
      {"boggs", 810082, GieWith({})},
      {"hatano", 810091, GieWith({})},
      {"nell", 810115, GieWith({})},
      {"nell_h", 810116, GieWith({})},
      {"gins8", 810087, GieWith({})},
      {"lask", 810092, GieWith({})},
      {"larr", 810030, GieWith({})},
      {.Proj = "hammer", .Code = 810090, .Parameters = GieWith({}), .Lacks = "W M"},
      {.Proj = "lagrng", .Code = 810089, .Parameters = GieWith({}), .Lacks = "W lat_1"},
      {"august", 810007, GieWith({})},
      {"bacon", 810078, GieWith({})},
      {"apian", 810079, GieWith({})},
      {"ortel", 810080, GieWith({})},
      {"nicol", 810117, GieWith({})},
      {"vandg", 810065, GieWith({})},
      {"vandg2", 810066, GieWith({})},
      {"vandg3", 810067, GieWith({})},
      {"vandg4", 810068, GieWith({})},
      {"oea", 810076, GieWith({{"m", gppXScale}, {"n", gppYScale}, {"theta", gppXYPlaneRotation}})},
      // the ellipsoid's geocentric coordinates
      {"geocent", 810129, {}},
      {"cart", 810129, {}},
  };
  // The table is const and lives until the program ends, so a caller may keep a pointer to a row.
  return methods;
}
