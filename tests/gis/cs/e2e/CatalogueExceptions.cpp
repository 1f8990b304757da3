/*
 * Decides how far the catalogue may differ from PROJ at a point. An ordered table pairs a
 * predicate with a forward and an inverse bound in metres; the lookup walks it from the top and
 * returns the first entry that has a bound in the wanted direction and whose predicate holds, so
 * narrow cases must stand before broad ones. The usage record stores the largest difference noted
 * per entry and direction under the entry's address, and the report walks the same table to find
 * bounds that are idle or loose. Entries passed to the record must therefore be those the lookup
 * returned, not copies.
 */
#include "tests/gis/cs/e2e/CatalogueExceptions.h"

#include "gis/cs/GisCsGeographic.h"
#include "gis/cs/GisCsPrimeMeridian.h"
#include "gis/cs/GisCsProjections.h"
#include "tests/support/NumericConstants.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace {

// A match on either code is enough: the one the projection object reports or the one the system
// itself carries.
bool CatalogueMethodIn(const TCataloguePointCase &_case, std::initializer_list<int32_t> _methods)
{
  const int32_t registered = _case.System.Projection()->EPSG();
  return std::any_of(_methods.begin(), _methods.end(), [&](int32_t _method) {
    return _method == registered || _method == _case.System.ProjectionEPSG();
  });
}

bool CatalogueCodeIn(const TCataloguePointCase &_case, std::initializer_list<int32_t> _codes)
{
  return std::find(_codes.begin(), _codes.end(), _case.Block.Code) != _codes.end();
}

// Degrees of the point from the central meridian, whatever turn.
double CatalogueFromCentralMeridian(const TCataloguePointCase &_case)
{
  const double meridian = _case.System.ProjectionParams().GetCentralMeridian() / Deg;
  // The remainder lies between -180 and 180, so the distance is measured the short way round: a
  // point at 179 and a meridian at -177 differ by 356, which becomes -4 and then 4 degrees.
  return std::fabs(std::remainder(_case.Point.Lon - meridian, 360));
}

// Whether the point lies outside the longitudes and latitudes the projection takes as they are.
bool CatalogueOutsideValidity(const TCataloguePointCase &_case)
{
  const TGIS_Extent &extent = _case.System.Projection()->ValidityExtentWGS();
  const TGIS_Point &origin = _case.System.Projection()->ValidityOriginWGS();
  // Brings the longitude within half a turn of the validity origin before it is compared with the
  // extent. With an origin at 170 degrees, a point at -175 differs by -345, which wraps to 15 and
  // gives 185, so it is not mistaken for a far western longitude.
  const double lon = origin.X + std::remainder(_case.Point.Lon * Deg - origin.X, 2 * Pi);
  const double lat = _case.Point.Lat * Deg;
  constexpr double rounding = 1e-12;  // 90 degrees in radians is not always HalfPi to the last bit
  return lon < extent.XMin - rounding || lon > extent.XMax + rounding || lat < extent.YMin - rounding ||
         lat > extent.YMax + rounding;
}

bool CatalogueStringIs(const TCataloguePointCase &_case, const char *_proj)
{
  // The closing space makes the whole projection name match, not just its beginning. An empty
  // definition matches nothing.
  return _case.Block.Definition.startsWith(QLatin1String("+proj=") + QLatin1String(_proj) + QLatin1Char(' '));
}

// Being greater than zero, it still counts as a bound in the lookup, so the entry is returned and
// shields the point from later entries; the report leaves it out.
constexpr double NotCompared = std::numeric_limits<double>::infinity();

// In order: the first that applies to a point is its bound.
const TCatalogueException CatalogueExceptions[] = {
    // Longitudes beyond 179.99 degrees from the central meridian among them (up to 670 m in the 0.02 degree
    // strip about the opposite meridian; no drawn point falls there).
    {"points outside the projection's validity extent are clamped to it, as the projections specify (ESRI world "
     "systems whose method reaches less far: Mercator beyond its latitudes, polyconic and Cassini far from the "
     "central meridian); not compared",
     NotCompared, NotCompared, CatalogueOutsideValidity},
    {"the inverses of the world stereographic (53026, 54026) beyond 90 degrees and the world Cassini (53028, 54028) "
     "series beyond 4 degrees from the central meridian fail or drift by kilometres; not compared",
     0, NotCompared,
     [](const TCataloguePointCase &_case) {
       // The forward bound here is 0, so only inverse lookups reach this test; a forward lookup
       // goes on to the later entries.
       return (CatalogueCodeIn(_case, {53026, 54026}) && CatalogueFromCentralMeridian(_case) > 90) ||
              (CatalogueCodeIn(_case, {53028, 54028}) && CatalogueFromCentralMeridian(_case) > 4);
     }},
    {"Robinson's table keeps 0.4968 at 40 degrees (PROJ: 0.4958), as the projection's own table gives it; "
     "up to 8.6 km between 35 and 45 degrees, 10 km in the inverse",
     9000, 10500, [](const TCataloguePointCase &_case) { return CatalogueMethodIn(_case, {810060}); }},
    {"the Madrid meridian of the catalogue, 3d41'16.58\"W (EPSG: 3d41'14.55\"W): 50.7 m",
     51, 51, [](const TCataloguePointCase &_case) { return _case.System.Geocs()->EPSG() == 4903; }},
    {"the Paris meridian of the catalogue's ATF (Paris), 2.5969213 grads (EPSG: Paris RGS, 2d20'13.95\"E): 1.6 m",
     1.7, 1.7, [](const TCataloguePointCase &_case) { return _case.System.Geocs()->EPSG() == 4901; }},
    {"spherical Miller on the semi-major axis (PROJ's ESRI import takes the authalic radius): 23.6 km, 19.2 km in "
     "the inverse",
     24000, 20000, [](const TCataloguePointCase &_case) { return CatalogueMethodIn(_case, {810034}); }},
    {"ESRI's azimuth 337.25556 rounded in PROJ's string; the rows keep the EPSG twin's 337 15 20: 0.42 m",
     0.45, 0.45, [](const TCataloguePointCase &_case) { return _case.Block.Code >= 102120 && _case.Block.Code <= 102123; }},
    {"the Krovak azimuth of the catalogue, 30.2881397222222 degrees (EPSG: 30.2881397527778): 3.5 mm",
     0.004, 0.004, [](const TCataloguePointCase &_case) { return CatalogueMethodIn(_case, {9819, 1041}); }},
    {"the transverse Mercator series more than 10 degrees from the central meridian (PROJ: exact), in areas far "
     "from their zone (American Samoa on UTM 59S, the Rome meridian zones, the Azores and Madeira on the "
     "mainland grid): up to 25 m, 380 m in the inverse",
     26, 380,
     [](const TCataloguePointCase &_case) {
       // Must stand before the 6 degree entry, whose test also holds here: at 12 degrees this
       // wider bound is returned, at 8 degrees the search goes on to the tighter one.
       return CatalogueMethodIn(_case, {9807, 9808, 810062, 810063}) && CatalogueFromCentralMeridian(_case) > 10;
     }},
    {"the transverse Mercator series 6 to 10 degrees from the central meridian (PROJ: exact): 1.7 cm, 1 cm at the "
     "edge of SWEREF99 TM",
     0.02, 0.05,
     [](const TCataloguePointCase &_case) {
       // There is no upper limit in the test because points beyond 10 degrees have already been
       // taken by the entry above.
       return CatalogueMethodIn(_case, {9807, 9808, 810062, 810063}) && CatalogueFromCentralMeridian(_case) > 6;
     }},
    {"Cassini's inverse series: 3 cm at 3.8 degrees from the central meridian", 0, 0.035,
     [](const TCataloguePointCase &_case) { return CatalogueMethodIn(_case, {9806}); }},
    {"PROJ's ellipsoidal polar Lambert azimuthal equal-area loses the last digits of qp - q within metres of the "
     "pole (0.11 m 0.1 m from it); the catalogue's series there keeps them",
     0.12, 0.002,
     [](const TCataloguePointCase &_case) {
       // Multiplying by the pole's sign covers both hemispheres: pole -1 and latitude -89.995 give
       // 89.995, which passes. A system with pole 0 gives 0 and never does.
       return CatalogueStringIs(_case, "laea") && _case.Block.Pole * _case.Point.Lat > 89.99;
     }},
    {"the authalic latitude of the equal-area inverses (Lambert azimuthal, cylindrical) far from the centre: "
     "1.6 mm",
     0, 0.002,
     [](const TCataloguePointCase &_case) { return CatalogueStringIs(_case, "laea") || CatalogueStringIs(_case, "cea"); }},
    {"Hotine oblique Mercator of the Malaysian and Brunei grids far from the centre: 1.3 mm", 0.002, 0,
     [](const TCataloguePointCase &_case) { return CatalogueStringIs(_case, "omerc"); }},
    {"Lambert conic 1SP of the Indian grids (false origins in Indian yards) far from the origin: 1.1 mm",
     0.0012, 0.0012,
     [](const TCataloguePointCase &_case) { return CatalogueCodeIn(_case, {24371, 24372, 24382}); }},
};

} // namespace

const TCatalogueException *CatalogueExceptionFor(const TCataloguePointCase &_case, bool _forward)
{
  // The bound is tested together with the predicate, so an entry that says nothing of this
  // direction cannot hide a later one that does. The oblique Mercator entry, for example, can
  // answer a forward lookup with 0.002 but never an inverse one.
  for (const TCatalogueException &exception : CatalogueExceptions)
    if ((_forward ? exception.Forward : exception.Inverse) > 0 && exception.Applies(_case))
      return &exception;
  return nullptr;
}

std::vector<int32_t> CatalogueCodesProjCannotConvert()
{
  // Modified Krovak (1042, 1043): PROJ writes no string for it. 900013: a web map code PROJ does not know.
  return {5224, 5225, 5515, 5516, 900013};
}

void TCatalogueExceptionUse::Note(const TCatalogueException &_exception, bool _forward, double _size)
{
  // The first note for an entry and direction creates a zero here, which the next line then
  // raises.
  double &largest = FLargest[{&_exception, _forward}];
  // Only a larger size replaces the stored one; a NaN size compares false and leaves it unchanged.
  largest = std::max(largest, _size);
}

std::string TCatalogueExceptionUse::Report() const
{
  std::string text;
  for (const TCatalogueException &exception : CatalogueExceptions) {
    for (const bool forward : {true, false}) {
      const double bound = forward ? exception.Forward : exception.Inverse;
      if (bound <= 0)
        continue;
      // Uses find rather than the index operator, so asking about an entry never noted adds
      // nothing to the map; it counts as zero below.
      const auto found = FLargest.find({&exception, forward});
      const double largest = found == FLargest.end() ? 0 : found->second;
      const char *direction = forward ? "forward" : "inverse";
      if (std::isinf(bound))
        continue;
      // Zero is handled first, since any positive bound would also exceed twice zero and be called
      // loose. A bound of 0.45 with a largest need of 0.42 is silent, as 0.84 is not exceeded; 51
      // against 20 would be reported.
      if (largest == 0)
        text += std::string(exception.Name) + ": no point needs its " + direction + " bound\n";
      else if (bound > 2 * largest)
        text += std::string(exception.Name) + ": " + direction + " bound " + std::to_string(bound) +
                " m, twice the largest need " + std::to_string(largest) + " m\n";
    }
  }
  // An empty text means that each finite bound was needed and is at most twice its largest
  // recorded need.
  return text;
}
