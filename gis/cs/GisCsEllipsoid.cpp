/*
 * Holds the reference ellipsoids and does the geometry on them: geodetic to geocentric positions
 * and back, and the distance between two points. The constructor derives the minor axis and the
 * eccentricities once from the semi-major axis and the inverse flattening, and the conversions
 * read those stored values without checking them. The list fills its storage from a built-in
 * table, then adds alias names and redirects duplicate entries. Prepare looks for an existing
 * ellipsoid by code, name or values before it adds a custom one.
 */
#include "gis/cs/GisCsEllipsoid.h"

#include "gis/core/GisAngles.h"
#include "gis/cs/GisCsCatalogues.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

struct TEllipsoidRow
{
  int32_t Code;
  const char16_t *Name;
  double SemiMajor;
  double InverseFlattening;
  const char16_t *Aliases[2];
};

constexpr TEllipsoidRow BuiltInEllipsoids[] = {
#include "gis/cs/GisCsEllipsoidData.inc"
};

// The closed form's constants: the start latitude's Z stretch and cos 67.5 degrees, which splits
// the height formula between mid latitudes and the polar caps.
constexpr double LatitudeStretch = 1.0026;
constexpr double Cos67P5 = 0.3826834323650898;

} // namespace

TGIS_CSEllipsoid::TGIS_CSEllipsoid(int32_t _epsg, const QString &_wkt, double _semi_major, double _inv_flattering)
    : TGIS_CSAbstract(_epsg, _wkt), FSemiMajor(_semi_major)
{
  if (_epsg == 0)
    return;
  // An inverse flattening of 0 gives flattening 0, so both axes are equal and both eccentricities
  // are 0. For 6378137 and 298.257223563 the flattening is about 0.00335281, the minor axis
  // 6356752.314 and the squared first eccentricity 0.00669438.
  FInverseFlattering = _inv_flattering;
  FFlattering = _inv_flattering == 0 ? 0 : 1 / _inv_flattering;
  FSemiMinor = FSemiMajor - FSemiMajor * FFlattering;
  FSemiMajorSq = FSemiMajor * FSemiMajor;
  FSemiMinorSq = FSemiMinor * FSemiMinor;
  FEcntrMajor = (FSemiMajorSq - FSemiMinorSq) / FSemiMajorSq;
  FEcntrMajorSqrt = std::sqrt(FEcntrMajor);
  // A flattening of 1 makes the minor axis 0, and the guard keeps the division from running on it.
  FEcntrMinor = FSemiMinorSq == 0 ? 0 : (FSemiMajorSq - FSemiMinorSq) / FSemiMinorSq;
  FEcntrMinorSqrt = std::sqrt(FEcntrMinor);
}

void TGIS_CSEllipsoid::Assign(const TGIS_CSAbstract &_source)
{
  if (&_source == this)
    return;
  TGIS_CSAbstract::Assign(_source);
  // The derived values are copied along with the axes, because the conversions use them directly
  // and they must belong to the same ellipsoid. A source of another type hands over only what the
  // base class copies.
  if (const auto *source = dynamic_cast<const TGIS_CSEllipsoid *>(&_source)) {
    FSemiMajor = source->FSemiMajor;
    FSemiMinor = source->FSemiMinor;
    FFlattering = source->FFlattering;
    FInverseFlattering = source->FInverseFlattering;
    FSemiMajorSq = source->FSemiMajorSq;
    FSemiMinorSq = source->FSemiMinorSq;
    FEcntrMajor = source->FEcntrMajor;
    FEcntrMajorSqrt = source->FEcntrMajorSqrt;
    FEcntrMinor = source->FEcntrMinor;
    FEcntrMinorSqrt = source->FEcntrMinorSqrt;
  }
}

void TGIS_CSEllipsoid::ToGeocentric_Ref(TGIS_Point3D &_ptg) const
{
  const double lat = std::clamp(_ptg.Y, -HalfPi, HalfPi);
  const double lon = std::clamp(_ptg.X, -std::numbers::pi, std::numbers::pi);
  const double h = _ptg.Z;
  const double sinLat = std::sin(lat);
  const double cosLat = std::cos(lat);
  // The radius of curvature in the prime vertical. At the equator it equals the semi-major axis;
  // at a pole, multiplied by 1 - e² for Z below, it comes down to the semi-minor axis.
  const double rn = FSemiMajor / std::sqrt(1 - FEcntrMajor * sinLat * sinLat);
  _ptg.X = (rn + h) * cosLat * std::cos(lon);
  _ptg.Y = (rn + h) * cosLat * std::sin(lon);
  _ptg.Z = (rn * (1 - FEcntrMajor) + h) * sinLat;
}

void TGIS_CSEllipsoid::ToGeodetic_Ref(TGIS_Point3D &_ptg) const
{
  const double x = _ptg.X;
  const double y = _ptg.Y;
  const double z = _ptg.Z;

  double lon = 0;
  bool onAxis = false;
  double polarLat = 0;
  if (x != 0) {
    lon = std::atan2(y, x);
  } else if (y > 0) {
    lon = HalfPi;
  } else if (y < 0) {
    lon = -HalfPi;
  } else {
    onAxis = true;
    if (z > 0) {
      polarLat = HalfPi;
    } else if (z < 0) {
      polarLat = -HalfPi;
    } else {
      // The centre of the Earth.
      _ptg.X = 0;
      _ptg.Y = HalfPi;
      _ptg.Z = -FSemiMinor;
      return;
    }
  }

  const double w = std::sqrt(x * x + y * y);
  // A first estimate of the reduced latitude comes from the stretched Z. One correction with the
  // cubes of its sine and cosine then gives the sine and cosine of the geodetic latitude, sinP and
  // cosP, without a loop.
  const double t0 = z * LatitudeStretch;
  const double s0 = std::sqrt(t0 * t0 + w * w);
  const double sinB0 = t0 / s0;
  const double cosB0 = w / s0;
  const double t1 = z + FSemiMinor * FEcntrMinor * sinB0 * sinB0 * sinB0;
  const double sum = w - FSemiMajor * FEcntrMajor * cosB0 * cosB0 * cosB0;
  const double s1 = std::sqrt(t1 * t1 + sum * sum);
  const double sinP = t1 / s1;
  const double cosP = sum / s1;
  const double rn = FSemiMajor / std::sqrt(1 - FEcntrMajor * sinP * sinP);

  double h;
  // Dividing by cosP loses precision as it nears 0 towards the poles, so there the height comes
  // from Z and sinP instead. On the axis cosP is 0 and the last branch gives the absolute value of
  // z less the semi-minor axis.
  if (cosP >= Cos67P5)
    h = w / cosP - rn;
  else if (cosP <= -Cos67P5)
    h = w / -cosP - rn;
  else
    h = z / sinP + rn * (FEcntrMajor - 1);

  _ptg.X = lon;
  // On the axis cosP is 0, so the latitude chosen from the sign of z is used in place of the
  // quotient.
  _ptg.Y = onAxis ? polarLat : std::atan(sinP / cosP);
  _ptg.Z = h;
}

TGIS_Point3D TGIS_CSEllipsoid::ToGeocentric(const TGIS_Point3D &_coords) const
{
  TGIS_Point3D result = _coords;
  ToGeocentric_Ref(result);
  return result;
}

TGIS_Point3D TGIS_CSEllipsoid::ToGeodetic(const TGIS_Point3D &_coords) const
{
  TGIS_Point3D result = _coords;
  ToGeodetic_Ref(result);
  return result;
}

double TGIS_CSEllipsoid::Distance(const TGIS_Point &_ptg_a, const TGIS_Point &_ptg_b) const
{
  // Geodetic latitudes are first turned into geocentric ones, since the plane of the great ellipse
  // passes through the centre. The angle sigma between the two points then follows from the
  // spherical cosine rule.
  const double k = FSemiMinorSq / FSemiMajorSq;
  const double psiA = std::atan(k * std::tan(_ptg_a.Y));
  const double psiB = std::atan(k * std::tan(_ptg_b.Y));
  // Rounding can push the cosine slightly past 1 for points that nearly coincide, and acos would
  // return NaN for it.
  const double c = std::clamp(std::sin(psiA) * std::sin(psiB) +
                                  std::cos(psiA) * std::cos(psiB) * std::cos(_ptg_b.X - _ptg_a.X),
                              -1.0, 1.0);
  const double sigma = std::acos(c);
  const double p = std::min(psiA, psiB);
  const double q = std::max(psiA, psiB);

  // alpha is the angle along the great ellipse from its equator crossing to the point of lower
  // latitude, and tau the one to the higher point.
  const double y = std::sin(p) * std::sin(sigma);
  double x = std::sin(q) - std::sin(p) * std::cos(sigma);
  if (x < 1e-10)
    x = 0;
  const double alpha = std::atan2(y, x);
  const double tau = sigma + alpha;
  // The sine of tau is the divisor below. For coinciding points sigma, alpha and tau are all 0,
  // and this branch returns 0.
  if (std::fabs(tau) < 1e-10)
    return FSemiMajor * std::hypot(_ptg_a.X - _ptg_b.X, _ptg_a.Y - _ptg_b.Y);

  // ratio is the sine of the plane's inclination to the equator, and w the squared eccentricity of
  // the ellipse it cuts. Two points on the equator give ratio 0 and w 0, so the result is the
  // semi-major axis times the difference in longitude.
  const double ratio = std::sin(q) / std::sin(tau);
  const double w = (1 - k) * ratio * ratio;
  // The arc length from the equator crossing for a unit semi-major axis, with the square root in
  // the integrand expanded to its first term in w. From the equator to a pole of WGS 84 it gives
  // about 10002 km.
  const auto arc = [w](double t) { return t - t * w / 4 + w * std::sin(2 * t) / 8; };
  return FSemiMajor * (arc(tau) - arc(alpha));
}

// ----- TGIS_CSEllipsoidList -----

TGIS_CSEllipsoidList::TGIS_CSEllipsoidList() : TGIS_CSEllipsoidList(GisCSEllipsoidListInstance())
{
}

TGIS_CSEllipsoidList::TGIS_CSEllipsoidList(TGIS_CSEllipsoidList *_lst) : TGIS_CSTypedList(_lst, true, true)
{
  // Only a list that owns its storage is filled; a view shares the entries of another list, and
  // Init would clear them there.
  if (bOwn)
    Init();
}

void TGIS_CSEllipsoidList::Init()
{
  // The lock is held from Clear to the last Alias, so other threads that take it do not meet a
  // half-filled catalogue. Aliases refer to an ellipsoid by code, hence each comes after the entry
  // it leads to.
  TLock lock(StorageLock());
  Clear();
  for (const TEllipsoidRow &row : BuiltInEllipsoids) {
    Add(row.Code, QString::fromUtf16(row.Name), row.SemiMajor, row.InverseFlattening);
    for (const char16_t *alias : row.Aliases)
      if (alias)
        AddAlias(-1, QString::fromUtf16(alias), row.Code);
  }
  // Entries that duplicate another ellipsoid's values lead on to it (with their alias names).
  Alias(1024, 7019);
  Alias(7031, 7030);
  Alias(7003, 7050);
  Alias(7023, 7050);
}

TGIS_CSEllipsoid *TGIS_CSEllipsoidList::Add(int32_t _epsg, const QString &_wkt, double _semi_major,
                                            double _inv_flattering)
{
  return AddEntry(_epsg, _wkt, _semi_major, _inv_flattering);
}

TGIS_CSEllipsoid *TGIS_CSEllipsoidList::Fix(int32_t _epsg, const QString &_wkt, double _semi_major,
                                            double _inv_flattering)
{
  return FixEntry(_epsg, _wkt, _semi_major, _inv_flattering);
}

TGIS_CSEllipsoid *TGIS_CSEllipsoidList::Prepare(int32_t _epsg, const QString &_wkt, double _semi_major,
                                                double _inv_flattering)
{
  // An inverse flattening of 1 stands for a sphere, which is stored with 0; a new entry is made
  // with 0 too, since a flattening of 1 would be a disc without a polar axis.
  const double inverseFlattening = _inv_flattering == 1 ? 0 : _inv_flattering;
  return PrepareEntry(
      _epsg, _wkt, QStringLiteral("Custom_Spheroid"),
      [&](const TGIS_CSEllipsoid &e) {
        // The tolerances are a millimetre on the axis and 1e-5 on the inverse flattening. GRS 1980
        // (298.257222101) and WGS 84 (298.257223563) share the axis 6378137 and differ by about
        // 1.5e-6, so either one passes for the other by values; code or name has to tell them
        // apart.
        return std::fabs(e.SemiMajor() - _semi_major) <= 0.001 &&
               std::fabs(e.InverseFlattering() - inverseFlattening) <= 1e-5;
      },
      [&](const QString &name) { return Add(-1, name, _semi_major, inverseFlattening); });
}

TGIS_CSEllipsoidList *GisCSEllipsoidListInstance()
{
  return GisCSCatalogue<TGIS_CSEllipsoidList>(gisCSCatalogueEllipsoids);
}
