/*
 * Builds and searches the catalogue of datum transformations. Init fills an owned list from a
 * compiled-in table through Add; Add and Fix both use CreateEntry, which picks the class for a
 * method code. Prepare looks for an entry that does the same work as the given parameters before
 * it registers a new one. Init calls Add while it holds the storage lock that Add takes too, so
 * that lock has to be re-entrant.
 */
#include "gis/cs/GisCsTransformList.h"

#include "gis/cs/GisCsCatalogues.h"

#include "platform/rtl/SysUtils.h"

#include <cmath>
#include <memory>

namespace {

struct TTransformRow
{
  int32_t Code;
  const char16_t *Name;
  int32_t Method;
  int32_t Ellipsoid;
  int32_t Number;
  int32_t Area;
  double A, B, C, D, E, F, G, H, I, J;
};

constexpr TTransformRow BuiltInTransforms[] = {
#include "gis/cs/GisCsTransformData.inc"
};

constexpr double TranslationTolerance = 1e-4;
constexpr double ValueTolerance = 1e-10;

// The bound is exclusive, and a NaN on either side counts as not close.
bool Close(double _a, double _b, double _tolerance)
{
  return std::fabs(_a - _b) < _tolerance;
}

// Rotations, scale and the rest close to 0.
bool AllZero(const TGIS_CSTransformParams &_p)
{
  // Starts at D: both callers compare the translations A, B and C themselves, with the wider
  // tolerance.
  for (std::size_t i = 3; i < _p.size(); ++i)
    if (!Close(_p[i], 0, ValueTolerance))
      return false;
  return true;
}

bool IsSevenParams(int32_t _method)
{
  return _method == 9606 || _method == 9607;
}

// The kind of an EPSG method code; nil for a method without one.
std::unique_ptr<TGIS_CSTransformAbstract> CreateKind(int32_t _method, const TGIS_CSTransformDefinition &_definition)
{
  // A kind without a case here cannot be created: Add and Fix return nil for its method code.
  switch (_method) {
  case 9603:
    return std::make_unique<TGIS_CSTransformGeocentricTranslations>(_definition);
  case 9606:
    return std::make_unique<TGIS_CSTransformPositionVector7Params>(_definition);
  case 9607:
    return std::make_unique<TGIS_CSTransformCoordinateFrameRotation>(_definition);
  case 9618:
    return std::make_unique<TGIS_CSTransformGeographicalAndHighOffsets>(_definition);
  case 9619:
    return std::make_unique<TGIS_CSTransformGeographicalOffsets>(_definition);
  case 9636:
    return std::make_unique<TGIS_CSTransformMolodenskiBadekas>(_definition);
  default:
    return nullptr;
  }
}

} // namespace

bool GisCSTransformMatches(const TGIS_CSTransformAbstract &_t, int32_t _method, int32_t _ellipsoid,
                           const TGIS_CSTransformParams &_p)
{
  if (_t.EllipsoidEPSG() != _ellipsoid)
    return false;
  const TGIS_CSTransformParams own{_t.A(), _t.B(), _t.C(), _t.D(), _t.E(), _t.F(), _t.G(), _t.H(), _t.I(), _t.J()};
  for (std::size_t i = 0; i < 3; ++i)
    if (!Close(own[i], _p[i], TranslationTolerance))
      return false;

  const int32_t method = _t.Method();
  if (method == _method) {
    for (std::size_t i = 3; i < own.size(); ++i)
      if (!Close(own[i], _p[i], ValueTolerance))
        return false;
    return true;
  }
  // A translation has no rotations or scale to compare, so D .. J of the seven-parameter side must
  // be near 0; A, B and C already agreed above.
  if (method == 9603 && IsSevenParams(_method))
    return AllZero(_p);
  if (IsSevenParams(method) && _method == 9603)
    return AllZero(own);
  // Reached only when one side is 9606 and the other 9607. D = 2e-6 here matches D = -2e-6 there,
  // as the difference from the negated value is 0; with equal signs it would be 4e-6 and fail.
  if (IsSevenParams(method) && IsSevenParams(_method)) {
    // The two conventions differ only in the sign of the rotations.
    for (std::size_t i = 3; i < 6; ++i)
      if (!Close(own[i], -_p[i], ValueTolerance))
        return false;
    for (std::size_t i = 6; i < own.size(); ++i)
      if (!Close(own[i], _p[i], ValueTolerance))
        return false;
    return true;
  }
  return false;
}

bool GisCSTransformIsIdentity(const TGIS_CSTransformParams &_p)
{
  for (std::size_t i = 0; i < 3; ++i)
    if (!Close(_p[i], 0, TranslationTolerance))
      return false;
  return AllZero(_p);
}

// ----- TGIS_CSTransformList -----

TGIS_CSTransformList::TGIS_CSTransformList() : TGIS_CSTransformList(GisCSTransformListInstance())
{
}

TGIS_CSTransformList::TGIS_CSTransformList(TGIS_CSTransformList *_lst) : TGIS_CSTypedList(_lst, true, true)
{
  // A view skips this: Init starts with Clear, which would work on storage the view shares.
  if (bOwn)
    Init();
}

// Each row's constructor looks up its ellipsoid, so the ellipsoid catalogue must be available by
// now. A row whose method has no kind is passed over, since the nil from Add is not looked at.
void TGIS_CSTransformList::Init()
{
  TLock lock(StorageLock());
  // Without this a second call would raise a duplicate error on the first code already present.
  Clear();
  for (const TTransformRow &row : BuiltInTransforms)
    Add(row.Code, QString::fromUtf16(row.Name), row.Method, row.Ellipsoid, row.Number, row.Area, row.A, row.B,
        row.C, row.D, row.E, row.F, row.G, row.H, row.I, row.J);
}

std::unique_ptr<TGIS_CSTransformAbstract> TGIS_CSTransformList::CreateEntry(int32_t _method,
                                                                          TGIS_CSTransformDefinition _definition)
{
  // The constructor takes its name from the definition, so the unique name must be settled before
  // the object is made.
  _definition.WKT = MakeUniqueWKT(_definition.EPSG, _definition.WKT);
  return CreateKind(_method, _definition);
}

TGIS_CSTransformAbstract *TGIS_CSTransformList::Add(int32_t _epsg, const QString &_wkt, int32_t _method,
                                                    int32_t _ellipsoid, int32_t _number, int32_t _area,
                                                    double _a, double _b, double _c, double _d, double _e,
                                                    double _f, double _g, double _h, double _i, double _j)
{
  // Taken before CreateEntry, so that the name it found unique is still free when the entry is
  // registered.
  TLock lock(StorageLock());
  auto entry = CreateEntry(_method, {_epsg, _wkt, _ellipsoid, _number, _area, _a, _b, _c, _d, _e, _f, _g, _h, _i, _j});
  if (!entry)
    return nullptr;
  return static_cast<TGIS_CSTransformAbstract *>(TGIS_CSAbstractList::Add(std::move(entry)));
}

TGIS_CSTransformAbstract *TGIS_CSTransformList::Fix(int32_t _epsg, const QString &_wkt, int32_t _method,
                                                    int32_t _ellipsoid, int32_t _number, int32_t _area,
                                                    double _a, double _b, double _c, double _d, double _e,
                                                    double _f, double _g, double _h, double _i, double _j)
{
  TLock lock(StorageLock());
  // A temporary object that only carries the new values into the stored entry; it is freed on
  // return.
  const auto definition =
      CreateEntry(_method, {_epsg, _wkt, _ellipsoid, _number, _area, _a, _b, _c, _d, _e, _f, _g, _h, _i, _j});
  if (!definition)
    return nullptr;
  return dynamic_cast<TGIS_CSTransformAbstract *>(TGIS_CSAbstractList::Fix(*definition));
}

TGIS_CSTransformAbstract *TGIS_CSTransformList::Prepare(int32_t _epsg, const QString &_wkt, int32_t _method,
                                                        int32_t _ellipsoid, int32_t _number, int32_t _area,
                                                        double _a, double _b, double _c, double _d, double _e,
                                                        double _f, double _g, double _h, double _i, double _j)
{
  const TGIS_CSTransformParams params{_a, _b, _c, _d, _e, _f, _g, _h, _i, _j};
  return PrepareEntry(
      _epsg, _wkt, QStringLiteral("Custom_Transformation"),
      [&](const TGIS_CSTransformAbstract &t) {
        // The area is tested apart, since equal parameters for another area make a different
        // entry.
        return t.AreaEPSG() == _area && GisCSTransformMatches(t, _method, _ellipsoid, params);
      },
      [&](QString name) {
        // The test ignores case and looks anywhere in the name: "Local" becomes "Local_to_WGS_84",
        // while "local_TO_wgs_84" stays. Add may still alter the result to keep names unique.
        if (!UpperCase(name).contains(QLatin1String("_TO_WGS_84")))
          name += QLatin1String("_to_WGS_84");
        return Add(-1, name, _method, _ellipsoid, _number, _area, _a, _b, _c, _d, _e, _f, _g, _h, _i, _j);
      },
      // Registered again as itself: the values stay, the entry moves to the end of the order.
      [this](TGIS_CSTransformAbstract *t) {
        return static_cast<TGIS_CSTransformAbstract *>(TGIS_CSAbstractList::Fix(*t));
      });
}

TGIS_CSTransformList *GisCSTransformListInstance()
{
  return GisCSCatalogue<TGIS_CSTransformList>(gisCSCatalogueTransforms);
}
