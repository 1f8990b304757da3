/*
 * Converts points between longitude and latitude and the transverse Mercator plane, by truncated
 * series on the ellipsoid and by closed formulas on the sphere. SetupConstants derives the
 * constants from the parameters and has to run before a point is converted; each public
 * constructor ends with it. Single points and batches pass through the same two sharing methods,
 * which carry the terms of the last latitude or northing from point to point. The south-oriented
 * class negates plane coordinates around that calculation. The UTM class fills in the parameters
 * from a zone, and lets a forward point choose the zone if none is set.
 */
#include "gis/cs/projections/GisCsProjTransverseMercator.h"

namespace {

// Longitudes within 79.99 degrees of the central meridian: the series diverges further out.
constexpr double ZoneHalfWidth = 1.3960888686702642;

// Serves two tests: a cosine this near 0 gets a tangent of 0, and on the sphere a point this near
// the singular position fails.
constexpr double Tolerance = 1e-10;

// The series' fractions.
constexpr double FC2 = 0.5;
// Each fraction is 1 / (n * (n - 1)), so the nested products build inverse factorials: FC3 * FC5 =
// 1/6 * 1/20 = 1/120 = 1/5!.
constexpr double FC3 = 0.16666666666666666666;
constexpr double FC4 = 0.08333333333333333333;
constexpr double FC5 = 0.05;
constexpr double FC6 = 0.03333333333333333333;
constexpr double FC7 = 0.02380952380952380952;
constexpr double FC8 = 0.01785714285714285714;

constexpr TGIS_CSProjParameterSet TransverseMercatorParameters{gppCentralMeridian, gppLatitudeOfOrigin,
                                                               gppFalseEasting, gppFalseNorthing, gppScaleFactor};

// The UTM constants.
constexpr int32_t MaxZone = 60;
constexpr double ZoneScale = 0.9996;
constexpr double ZoneFalseEasting = 500000;
constexpr double SouthernFalseNorthing = 10000000;
// Sixty zones span 2 * pi radians, so dividing a count of zones by this gives radians: one zone is
// pi / 30, or 6 degrees.
constexpr double ZonesPerRadian = 30 / std::numbers::pi;

// Exact equality suffices, because the marker is an assigned constant and not a computed value.
bool IsMarker(double _value)
{
  return _value == GIS_CS_PROJ_MARKER;
}

} // namespace

// ----- TGIS_CSProjTransverseMercator -----

TGIS_CSProjTransverseMercator::TGIS_CSProjTransverseMercator(int32_t _epsg, const QString &_wkt, TDeferSetup)
    : TGIS_CSProjAbstract(_epsg, _wkt)
{
  // Leaves the setup to the caller. A virtual call made while the base is being constructed
  // reaches the base's SetupConstants, so each derived class calls its own from its own
  // constructor body.
  FSubtype = gisProjectionTypeCylindrical;
  FParametersSet = TransverseMercatorParameters;
}

TGIS_CSProjTransverseMercator::TGIS_CSProjTransverseMercator(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjTransverseMercator(_epsg, _wkt, TDeferSetup())
{
  SetupConstants();
}

std::unique_ptr<TGIS_CSProjAbstract> TGIS_CSProjTransverseMercator::CreateCopy() const
{
  return CopyAs<TGIS_CSProjTransverseMercator>();
}

void TGIS_CSProjTransverseMercator::SetupConstants()
{
  TGIS_CSProjAbstract::SetupConstants();
  P_k0 = FParameters.GetScaleFactor();
  Q_en = MeridionalCoefficients(P_es);
  if (P_es != 0) {
    // The arc up to the latitude of origin is subtracted from each point's arc, which puts
    // northing 0 at that latitude.
    Q_ml0 = MeridionalDistance(P_phi0, std::sin(P_phi0), std::cos(P_phi0), Q_en);
    Q_esp = P_es / (1 - P_es);
  } else {
    // On the sphere the scale factor goes into both constants: with half of it in front, the
    // logarithm in the forward gives P_k0 * atanh(b).
    Q_esp = P_k0;
    Q_ml0 = 0.5 * Q_esp;
  }
  // The limits are centred on the central meridian, so each setup has to renew them.
  SetValidityLimits(FParameters.GetCentralMeridian(), ZoneHalfWidth, -GIS_CS_PROJ_HALF_WORLD_WIDTH,
                    GIS_CS_PROJ_HALF_WORLD_WIDTH, 0, GIS_CS_PROJ_HALF_WORLD_HEIGHT, -GIS_CS_PROJ_HALF_WORLD_HEIGHT,
                    GIS_CS_PROJ_HALF_WORLD_HEIGHT);
}

void TGIS_CSProjTransverseMercator::Project3D_Ref(TGIS_Point3D &_ptg)
{
  // Fresh terms hold a NaN latitude, which is unequal to every number, so the first comparison
  // always computes them.
  TLatitudeTerms terms;
  ProjectSharing(_ptg, terms);
}

void TGIS_CSProjTransverseMercator::ProjectPoints(std::span<TGIS_Point3D> _points)
{
  // One set of terms serves the whole span. It is local, so that terms computed with old constants
  // cannot outlive a new setup.
  TLatitudeTerms terms;
  for (TGIS_Point3D &point : _points)
    ProjectSharing(point, terms);
}

void TGIS_CSProjTransverseMercator::ProjectSharing(TGIS_Point3D &_ptg, TLatitudeTerms &_terms)
{
  double lam, phi;
  double x = 0, y = 0;
  if (!ForwardPrologue(_ptg, lam, phi)) {
    // A rejected point still goes through the epilogue, as a converted one does, with x and y at
    // 0.
    ForwardEpilogue(_ptg, x, y);
    return;
  }

  if (P_es != 0) {
    // Compared exactly: only a run of points with the identical latitude, such as a grid row,
    // skips the trigonometry.
    if (phi != _terms.Phi) {
      const double s = std::sin(phi);
      const double c = std::cos(phi);
      // At a pole the tangent has no finite value. With 0 in its place the series stays finite,
      // and the cosine factor in a takes x to about 0 and y to the bare arc.
      const double t = std::fabs(c) > Tolerance ? s / c : 0;
      // Filled by position: the values must stay in the order in which TLatitudeTerms declares its
      // fields.
      _terms = {phi, s, c, t * t, 1 / std::sqrt(1 - P_es * s * s), Q_esp * c * c,
                MeridionalDistance(phi, s, c, Q_en) - Q_ml0};
    }
    const double s = _terms.Sin;
    const double tt = _terms.TanSquared;
    const double n = _terms.N;
    double a = _terms.Cos * lam;
    const double a2 = a * a;
    // Only after a2 is taken: the series runs in powers of cos(phi) * lam, while the leading
    // factor also needs the radius of curvature, which InverseRoot supplies.
    a *= _terms.InverseRoot;
    x = P_k0 * a *
        (1 + FC3 * a2 *
                 (1 - tt + n +
                  FC5 * a2 *
                      (5 + tt * (tt - 18) + n * (14 - 58 * tt) + FC7 * a2 * (61 + tt * (tt * (179 - tt) - 479)))));
    // The a in this product already carries InverseRoot. On the central meridian lam is 0, so y is
    // just P_k0 times the arc from the latitude of origin.
    y = P_k0 * (_terms.Arc + s * a * lam * FC2 *
                                 (1 + FC4 * a2 *
                                          (5 - tt + n * (9 + 4 * n) +
                                           FC6 * a2 *
                                               (61 + tt * (tt - 58) + n * (270 - 330 * tt) +
                                                FC8 * a2 * (1385 + tt * (tt * (543 - tt) - 3111))))));
  } else {
    const double cosphi = std::cos(phi);
    const double b = cosphi * std::sin(lam);
    // b reaches 1 or -1 on the equator a quarter turn from the central meridian, where the
    // logarithm below is infinite.
    if (std::fabs(std::fabs(b) - 1) <= Tolerance) {
      FailPoint();
    } else {
      // With a scale factor of 1 and b = 0.5 this is 0.5 * ln(3), about 0.549.
      x = Q_ml0 * std::log((1 + b) / (1 - b));
      // The latitude on the transverse sphere, by its tangent: its cosine is all but 1 near the
      // equator, where an arc cosine keeps no digits (centimetres off there).
      const double v = std::atan2(std::sin(phi), cosphi * std::cos(lam));
      y = Q_esp * (v - P_phi0);
    }
  }
  ForwardEpilogue(_ptg, x, y);
}

void TGIS_CSProjTransverseMercator::Unproject3D_Ref(TGIS_Point3D &_ptg)
{
  TNorthingTerms terms;
  UnprojectSharing(_ptg, terms);
}

void TGIS_CSProjTransverseMercator::UnprojectPoints(std::span<TGIS_Point3D> _points)
{
  TNorthingTerms terms;
  for (TGIS_Point3D &point : _points)
    UnprojectSharing(point, terms);
}

void TGIS_CSProjTransverseMercator::UnprojectSharing(TGIS_Point3D &_ptg, TNorthingTerms &_terms)
{
  double x, y;
  double lam = 0, phi = 0;
  // As in the forward, a rejected point leaves through the epilogue.
  if (!InversePrologue(_ptg, x, y)) {
    InverseEpilogue(_ptg, lam, phi);
    return;
  }

  if (P_es != 0) {
    if (y != _terms.Y) {
      // Built in a fresh local, so that an Error or AtPole of the previous northing does not carry
      // over.
      TNorthingTerms terms;
      terms.Y = y;
      // Undoing the scale and adding the origin's arc gives the arc from the equator, whose
      // latitude is the footpoint on the central meridian.
      terms.Phi = MeridionalDistanceInverse(Q_ml0 + y / P_k0, P_es, Q_en);
      // Read directly after the meridional inverse, so that its failure is stored with the
      // northing.
      terms.Error = Error();
      if (terms.Error != 0) {
        terms.Phi = 0;
      } else if (std::fabs(terms.Phi) >= HalfPi) {
        // At the pole the latitude is pinned and the longitude stays 0; AtPole skips the series,
        // which would divide by the cosine.
        terms.Phi = y < 0 ? -HalfPi : HalfPi;
        terms.AtPole = true;
      } else {
        const double s = std::sin(terms.Phi);
        const double c = std::cos(terms.Phi);
        const double t = std::fabs(c) > Tolerance ? s / c : 0;
        const double con = 1 - P_es * s * s;
        terms.Cos = c;
        terms.TanSquared = t * t;
        terms.N = Q_esp * c * c;
        terms.Root = std::sqrt(con);
        terms.Con = con * t;
      }
      _terms = terms;
    }
    // Later points of the same northing skip the block above, so a stored failure has to be raised
    // again for each of them.
    FError = _terms.Error;
    phi = _terms.Phi;
    if (FError == 0 && !_terms.AtPole) {
      const double n = _terms.N;
      const double tt = _terms.TanSquared;
      // The easting without its scale, in units of the local radius of curvature.
      const double d = x * _terms.Root / P_k0;
      const double d2 = d * d;
      // The leading correction has the sign of the tangent, so it moves the footpoint latitude
      // towards the equator; at x = 0 it vanishes.
      phi -= (_terms.Con * d2 / (1 - P_es)) * FC2 *
             (1 - d2 * FC4 *
                      (5 + tt * (3 - 9 * n) + n * (1 - 4 * n) -
                       d2 * FC6 *
                           (61 + tt * (90 - 252 * n + 45 * tt) + 46 * n -
                            d2 * FC8 * (1385 + tt * (3633 + tt * (4095 + 1574 * tt))))));
      lam = d *
            (1 - d2 * FC3 *
                     (1 + 2 * tt + n -
                      d2 * FC5 *
                          (5 + tt * (28 + 24 * tt + 8 * n) + 6 * n -
                           d2 * FC7 * (61 + tt * (662 + tt * (1320 + 720 * tt)))))) /
            _terms.Cos;
    }
  } else {
    double h = std::exp(x / Q_esp);
    // This is sinh(x / Q_esp). A large negative x also ends in an infinite value, because h
    // becomes 0 and 1 / h overflows.
    const double g = 0.5 * (h - 1 / h);
    // An easting whose hyperbolic sine overflows lies hundreds of earth radii off the map: no
    // longitude of it is a quarter turn (where atan2 of an infinite value would put it).
    if (!std::isfinite(g)) {
      FailPoint();
      InverseEpilogue(_ptg, lam, phi);
      return;
    }
    // The hemisphere follows the latitude argument, which differs from the sign of y as soon as
    // the latitude of origin is not 0.
    const double latitudeArgument = P_phi0 + y / Q_esp;
    h = std::cos(latitudeArgument);
    // |sin| of the argument itself: 1 - cos^2 keeps no digits next to the equator.
    phi = std::asin(std::fabs(std::sin(latitudeArgument)) / std::sqrt(1 + g * g));
    if (latitudeArgument < 0)
      phi = -phi;
    // A negative h means the argument has passed the pole: at 100 degrees with x = 0, phi is 80
    // degrees and lam is pi. With both values 0 the point is the pole itself, and 0 is taken.
    lam = (g != 0 || h != 0) ? std::atan2(g, h) : 0;
  }
  InverseEpilogue(_ptg, lam, phi);
}

// ----- TGIS_CSProjTransverseMercatorSouthOriented -----

TGIS_CSProjTransverseMercatorSouthOriented::TGIS_CSProjTransverseMercatorSouthOriented(int32_t _epsg,
                                                                                       const QString &_wkt)
    : TGIS_CSProjTransverseMercator(_epsg, _wkt, TDeferSetup())
{
  SetupConstants();
}

std::unique_ptr<TGIS_CSProjAbstract> TGIS_CSProjTransverseMercatorSouthOriented::CreateCopy() const
{
  return CopyAs<TGIS_CSProjTransverseMercatorSouthOriented>();
}

void TGIS_CSProjTransverseMercatorSouthOriented::SetupConstants()
{
  // The false origin enters negated, so that negating the whole result gives FE - x, FN - y; the
  // stored values are put back as they were set.
  FParameters.SetFalseEasting(-FParameters.GetFalseEasting());
  FParameters.SetFalseNorthing(-FParameters.GetFalseNorthing());
  // With a false easting of 500000, a point 2000 east of the central meridian comes out of the
  // base as -498000, and negation makes it 498000.
  TGIS_CSProjTransverseMercator::SetupConstants();
  FParameters.SetFalseEasting(-FParameters.GetFalseEasting());
  FParameters.SetFalseNorthing(-FParameters.GetFalseNorthing());
}

void TGIS_CSProjTransverseMercatorSouthOriented::Project3D_Ref(TGIS_Point3D &_ptg)
{
  TGIS_CSProjTransverseMercator::Project3D_Ref(_ptg);
  // A failed point keeps the marker as it is.
  if (Error() == 0) {
    _ptg.X = -_ptg.X;
    _ptg.Y = -_ptg.Y;
  }
}

void TGIS_CSProjTransverseMercatorSouthOriented::Unproject3D_Ref(TGIS_Point3D &_ptg)
{
  // Negated before the inverse, because the constants were set up with the negated false origin.
  Unoriented(_ptg);
  TGIS_CSProjTransverseMercator::Unproject3D_Ref(_ptg);
}

void TGIS_CSProjTransverseMercatorSouthOriented::ProjectPoints(std::span<TGIS_Point3D> _points)
{
  // The base batch calls ProjectSharing and not the virtual Project3D_Ref, so each point is
  // negated only once, here. One error code cannot speak for a whole span, hence the marker test.
  TGIS_CSProjTransverseMercator::ProjectPoints(_points);
  for (TGIS_Point3D &point : _points)
    if (!IsMarker(point.X)) {
      point.X = -point.X;
      point.Y = -point.Y;
    }
}

void TGIS_CSProjTransverseMercatorSouthOriented::UnprojectPoints(std::span<TGIS_Point3D> _points)
{
  for (TGIS_Point3D &point : _points)
    Unoriented(point);
  TGIS_CSProjTransverseMercator::UnprojectPoints(_points);
}

void TGIS_CSProjTransverseMercatorSouthOriented::Unoriented(TGIS_Point3D &_ptg)
{
  // The marker goes in unchanged, so that the inverse recognises it.
  if (IsMarker(_ptg.X) || IsMarker(_ptg.Y))
    return;
  _ptg.X = -_ptg.X;
  _ptg.Y = -_ptg.Y;
}

// ----- TGIS_CSProjUniversalTransverseMercator -----

TGIS_CSProjUniversalTransverseMercator::TGIS_CSProjUniversalTransverseMercator(int32_t _epsg, const QString &_wkt)
    : TGIS_CSProjTransverseMercator(_epsg, _wkt, TDeferSetup())
{
  // Only the zone is a parameter, since SetupConstants overwrites the others from it.
  FParametersSet = TGIS_CSProjParameterSet{gppZone};
  FDescription = QStringLiteral("(UTM)");
  SetupConstants();
}

std::unique_ptr<TGIS_CSProjAbstract> TGIS_CSProjUniversalTransverseMercator::CreateCopy() const
{
  return CopyAs<TGIS_CSProjUniversalTransverseMercator>();
}

void TGIS_CSProjUniversalTransverseMercator::SetupConstants()
{
  int32_t zone = FParameters.GetZone();
  // Cleared ahead of the early return, so that a zone of 0 also leaves it false.
  bParamsModified = false;
  // Stays 0 until the constants are complete; the point methods read it as no zone set up.
  Q_zone = 0;
  if (zone == 0) {
    FError = GIS_CS_PROJ_ERROR_PARAMETERS;
    return;
  }
  if (zone > MaxZone || zone < -MaxZone) {
    // Clamped with its sign kept and stored back: 75 becomes 60 and -75 becomes -60.
    zone = zone > 0 ? MaxZone : -MaxZone;
    FParameters.SetZone(zone);
  }
  const int32_t number = zone < 0 ? -zone : zone;
  // The southern offset keeps northings below the equator positive.
  FParameters.SetFalseNorthing(zone < 0 ? SouthernFalseNorthing : 0);
  FParameters.SetFalseEasting(ZoneFalseEasting);
  // The middle of the zone: zone 31 gives 30.5 * 6 - 180 = 3 degrees.
  FParameters.SetCentralMeridian((number - 1 + 0.5) / ZonesPerRadian - std::numbers::pi);
  FParameters.SetLatitudeOfOrigin(0);
  FParameters.SetScaleFactor(ZoneScale);
  // Has to follow the setters above, whose values it reads.
  TGIS_CSProjTransverseMercator::SetupConstants();
  Q_zone = zone;
}

void TGIS_CSProjUniversalTransverseMercator::Project3D_Ref(TGIS_Point3D &_ptg)
{
  if (bParamsModified)
    SetupConstants();
  // No zone yet: the point's own zone, from its longitude before any clamping, in the point's
  // hemisphere. A NaN coordinate chooses nothing; the forward fails it.
  if (Q_zone == 0 && !std::isnan(_ptg.X) && !std::isnan(_ptg.Y)) {
    const double number = std::floor((AdjustLongitude(_ptg.X) + std::numbers::pi) * ZonesPerRadian) + 1;
    // At 3 degrees the floor gives 30 and the zone is 31. A longitude of exactly pi would give 61
    // and is put into zone 60.
    int32_t zone = number > MaxZone ? MaxZone : number <= 0 ? 1 : int32_t(number);
    if (_ptg.Y < 0)
      zone = -zone;
    // Stored as a parameter, so later points use this zone even when they lie in another. A
    // latitude of 0 counts as northern.
    FParameters.SetZone(zone);
    SetupConstants();
  }
  TGIS_CSProjTransverseMercator::Project3D_Ref(_ptg);
}

void TGIS_CSProjUniversalTransverseMercator::Unproject3D_Ref(TGIS_Point3D &_ptg)
{
  if (bParamsModified)
    SetupConstants();
  if (Q_zone == 0) {
    // Without a zone there are no constants to invert with.
    FError = GIS_CS_PROJ_ERROR_POINT;
    _ptg.X = GIS_CS_PROJ_MARKER;
    _ptg.Y = GIS_CS_PROJ_MARKER;
    return;
  }
  TGIS_CSProjTransverseMercator::Unproject3D_Ref(_ptg);
}

void TGIS_CSProjUniversalTransverseMercator::ProjectPoints(std::span<TGIS_Point3D> _points)
{
  if (bParamsModified)
    SetupConstants();
  // Until a point has chosen the zone, each point goes alone.
  while (Q_zone == 0 && !_points.empty()) {
    // This call projects the point as well as choosing the zone, so the point leaves the span. NaN
    // points choose nothing, and the loop goes on to the next.
    Project3D_Ref(_points.front());
    _points = _points.subspan(1);
  }
  TGIS_CSProjTransverseMercator::ProjectPoints(_points);
}

void TGIS_CSProjUniversalTransverseMercator::UnprojectPoints(std::span<TGIS_Point3D> _points)
{
  if (bParamsModified)
    SetupConstants();
  if (Q_zone == 0) {
    // An inverse point cannot choose a zone, so each one is marked as failed.
    for (TGIS_Point3D &point : _points)
      Unproject3D_Ref(point);
    return;
  }
  TGIS_CSProjTransverseMercator::UnprojectPoints(_points);
}
