#pragma once

#include "gis/core/GisAngles.h"
#include "gis/core/GisComplex.h"
#include "gis/core/GisTypes.h"
#include "gis/cs/GisCsBase.h"
#include "gis/cs/GisCsProjParameters.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <span>

class TGIS_CSDatum;
class TGIS_CSEllipsoid;

// The family of a projection.
enum TGIS_CSProjType : std::uint8_t {
  gisProjectionTypeMiscellanous,
  gisProjectionTypeAzimuthal,
  gisProjectionTypeAzimuthalModified,
  gisProjectionTypeConic,
  gisProjectionTypeCylindrical,
  gisProjectionTypePseudoCylindrical,
};

// Both coordinates of a point that failed to project carry this value (bits 7FEE42D130773B76).
inline constexpr double GIS_CS_PROJ_MARKER = 1.7e308;

// The half sizes of the standard world extent: 179.99 and 89.99 degrees.
inline constexpr double GIS_CS_PROJ_HALF_WORLD_WIDTH = 3.1414181206645937;
inline constexpr double GIS_CS_PROJ_HALF_WORLD_HEIGHT = 1.5706217938696971;

// Error values of a projection: the last point failed, or the parameters are unusable.
inline constexpr std::int32_t GIS_CS_PROJ_ERROR_POINT = 100;
inline constexpr std::int32_t GIS_CS_PROJ_ERROR_PARAMETERS = 101;

// The five coefficients of the meridian arc series.
using TGIS_CSProjMeridianCoefficients = std::array<double, 5>;
// The three coefficients of the latitude from the authalic latitude.
using TGIS_CSProjAuthalicCoefficients = std::array<double, 3>;

// The base of every map projection. A projection moves points in place between geographic
// longitude and latitude (radians, relative to Greenwich) and projected X and Y (metres on the
// semi-major axis of its datum's ellipsoid, false origin added). A failed point gets
// GIS_CS_PROJ_MARKER in both coordinates and Error 100; nothing raises. Z and M pass through.
//
// A concrete projection derives its constants in SetupConstants (run by its constructor, by
// SetDatum, and by the next point operation after a parameter changed) and its point operations
// run ForwardPrologue, its formulas and ForwardEpilogue (InversePrologue ... InverseEpilogue the
// other way). One object serves one thread at a time: the prologues may rebuild the constants.
class TGIS_CSProjAbstract : public TGIS_CSAbstract
{
public:
  // Takes datum 6030 (WGS 84 ellipsoid) from the datum catalogue; every parameter absent.
  TGIS_CSProjAbstract(int32_t _epsg, const QString &_wkt);
  ~TGIS_CSProjAbstract() override;

protected:
  // The name with blanks for "_", followed by the extra description, trimmed.
  QString GetDescription() const override;
  // Takes the datum's ellipsoid and the origin parameters and clears Error and the unusable mark;
  // overrides call it first, then derive their own constants and set the validity extent, or call
  // FailSetup and stop.
  virtual void SetupConstants();

public:
  // A new object of the same class with this one's code, name and parameters, its constants set
  // up on the default datum; the datum is the caller's to set.
  virtual std::unique_ptr<TGIS_CSProjAbstract> CreateCopy() const = 0;
  // Forward in place: X longitude, Y latitude (radians) to projected metres. The base does nothing.
  virtual void Project3D_Ref(TGIS_Point3D &_ptg);
  // Inverse in place. The base does nothing (a projection without an inverse keeps it).
  virtual void Unproject3D_Ref(TGIS_Point3D &_ptg);

  // Forward and inverse for a run of points in place, as the single-point operations on each in
  // turn: a failed point carries the marker, and Error is the last point's. A projection whose
  // formulas split into a part of the latitude (northing) and a part of the longitude (easting)
  // works out the first part once for neighbouring points that share it, as a densified outline's
  // rows do; a class that overrides a single-point operation of such a projection overrides these.
  virtual void ProjectPoints(std::span<TGIS_Point3D> _points);
  virtual void UnprojectPoints(std::span<TGIS_Point3D> _points);

  // Whether, within the validity extent, the forward's X depends on the longitude alone and its Y
  // on the latitude alone, both non-decreasing (a normal-aspect cylinder with a positive scale).
  // The base is not sure.
  virtual bool ProjectsAxesApart() const { return false; }

  TGIS_Point Project(const TGIS_Point &_ptg);
  TGIS_Point Unproject(const TGIS_Point &_ptg);
  TGIS_Point3D Project3D(const TGIS_Point3D &_ptg);
  TGIS_Point3D Unproject3D(const TGIS_Point3D &_ptg);

  // 0 success, 100 the last point failed, 101 the parameters are unusable.
  std::int32_t Error() const { return FError; }
  // Whether the last set-up found the parameters unusable, and the parameter it named (the first
  // one out of its domain, or the one whose value the formulas cannot take;
  // GIS_CS_PROJ_PARAMETER_COUNT when it is the combination as a whole).
  bool ParamsUnusable() const { return bParamsUnusable; }
  int UnusableParameter() const { return FUnusableParameter; }
  TGIS_CSProjType Subtype() const { return FSubtype; }
  TGIS_CSProjParameterSet ParametersSet() const { return FParametersSet; }
  bool IsRevertible() const { return FIsRevertible; }
  bool IsEllipsoid() const { return FIsEllipsoid; }
  bool IsSpheroid() const { return FIsSpheroid; }
  bool IsGrid() const { return FIsGrid; }
  bool IsXYZ() const { return FIsXYZ; }
  // Revertible and neither a grid nor an XYZ projection.
  bool IsStandard() const { return FIsRevertible && !FIsGrid && !FIsXYZ; }

  TGIS_CSDatum *Datum() const { return FDatum; }
  // Stores the datum (shared, never freed here) and sets the constants up at once; a nil datum
  // changes nothing.
  void SetDatum(TGIS_CSDatum *_datum);
  TGIS_CSEllipsoid *Ellipsoid() const { return FEllipsoid; }
  // The longitudes and latitudes (radians) to which forward inputs are clamped, and its centre.
  const TGIS_Extent &ValidityExtentWGS() const { return FValidityExtentWGS; }
  const TGIS_Point &ValidityOriginWGS() const { return FValidityOriginWGS; }

  // A parameter in ParametersSet reads its stored value (absent: 0, ScaleFactor 1); any other
  // reads NaN. Setting one outside the set does nothing; inside, it marks the constants stale.
  double GetParameter(TGIS_CSProjParameter _param) const;
  void SetParameter(TGIS_CSProjParameter _param, double _value);
  // Zone outside the set reads 0.
  std::int32_t GetZone() const;
  void SetZone(std::int32_t _value);
  std::int32_t Zone() const { return GetZone(); }

#define GIS_CS_PROJ_ACCESSORS(name)                                                                  \
  double Get##name() const { return GetParameter(gpp##name); }                                     \
  double name() const { return GetParameter(gpp##name); }                                          \
  void Set##name(double _value) { SetParameter(gpp##name, _value); }
  GIS_CS_PROJ_DOUBLE_PARAMETERS(GIS_CS_PROJ_ACCESSORS)
#undef GIS_CS_PROJ_ACCESSORS

  // Every Double NaN and Zone 0, then each parameter of the set from its getter.
  TGIS_CSProjParameters GetParameters() const;
  TGIS_CSProjParameters Parameters() const { return GetParameters(); }
  // Stores each field whose parameter is in the set and marks the constants stale.
  void SetParameters(const TGIS_CSProjParameters &_params);

protected:
  // Given by a class derived from a concrete projection to that projection's constructor, which
  // then leaves SetupConstants to the derived constructor (a constructor runs only its own
  // class's override, and the derived one must be the last to run).
  struct TDeferSetup
  {
  };

  // The copy that CreateCopy returns, made by T's constructor.
  template <class T>
  std::unique_ptr<TGIS_CSProjAbstract> CopyAs() const
  {
    std::unique_ptr<TGIS_CSProjAbstract> copy = std::make_unique<T>(EPSG(), WKT());
    copy->TakeParametersOf(*this);
    return copy;
  }

  // Takes the semi-major axis and eccentricity of an ellipsoid into P_a, P_e, P_es, P_ra,
  // P_one_es and P_rone_es.
  void TakeEllipsoid(TGIS_CSEllipsoid *_ellipsoid);

  // ----- the steps every point operation shares -----

  // Gives lam (relative to the central meridian, wrapped) and phi of a forward input and sets
  // Error; false when the point failed already (unusable parameters: Error 101; a NaN or marker
  // coordinate, beyond a pole, a longitude over 10: Error 100). The longitude is first brought
  // within a half turn of the central meridian (the centre of the validity extent) by whole turns,
  // so that a point across the antimeridian is not clamped to the far edge, then both are clamped
  // to the validity extent.
  bool ForwardPrologue(const TGIS_Point3D &_ptg, double &_lam, double &_phi)
  {
    if (bParamsModified)
      SetupConstants();
    if (bParamsUnusable) {
      FError = GIS_CS_PROJ_ERROR_PARAMETERS;
      return false;
    }
    double lam = _ptg.X;
    double phi = _ptg.Y;
    if (std::isnan(lam) || std::isnan(phi) || lam == GIS_CS_PROJ_MARKER || phi == GIS_CS_PROJ_MARKER) {
      FError = GIS_CS_PROJ_ERROR_POINT;
      return false;
    }
    if (std::fabs(lam - FValidityOriginWGS.X) > std::numbers::pi)
      lam = NearestTurn(lam, FValidityOriginWGS.X);
    if (lam < FValidityExtentWGS.XMin)
      lam = FValidityExtentWGS.XMin;
    else if (lam > FValidityExtentWGS.XMax)
      lam = FValidityExtentWGS.XMax;
    if (phi < FValidityExtentWGS.YMin)
      phi = FValidityExtentWGS.YMin;
    else if (phi > FValidityExtentWGS.YMax)
      phi = FValidityExtentWGS.YMax;

    const double beyondPole = std::fabs(phi) - HalfPi;
    if (beyondPole > PoleTolerance || std::fabs(lam) > 10) {
      FError = GIS_CS_PROJ_ERROR_POINT;
      return false;
    }
    FError = 0;
    // A point just short of the pole a projection is centred on stays where it is (up to 0.6 m).
    if (std::fabs(beyondPole) <= PoleTolerance && !(beyondPole < 0 && FOpenPole * phi > 0))
      phi = phi < 0 ? -HalfPi : HalfPi;
    _lam = AdjustLongitude(lam - P_lam0);
    _phi = phi;
    return true;
  }

  // The projected point from (x, y) in units of the semi-major axis, or the marker when Error is
  // set or the result is not a finite number.
  void ForwardEpilogue(TGIS_Point3D &_ptg, double _x, double _y)
  {
    if (FError == 0) {
      const double x = P_a * _x + P_x0;
      const double y = P_a * _y + P_y0;
      if (std::isfinite(x) && std::isfinite(y)) {
        _ptg.X = x;
        _ptg.Y = y;
        return;
      }
      FError = GIS_CS_PROJ_ERROR_POINT;
    }
    _ptg.X = GIS_CS_PROJ_MARKER;
    _ptg.Y = GIS_CS_PROJ_MARKER;
  }

  // Gives x, y in units of the semi-major axis without the false origin and sets Error; false
  // (x, y the raw values) for unusable parameters (Error 101) and for the marker or NaN in either
  // coordinate (Error 100).
  bool InversePrologue(const TGIS_Point3D &_ptg, double &_x, double &_y)
  {
    if (bParamsModified)
      SetupConstants();
    if (bParamsUnusable) {
      FError = GIS_CS_PROJ_ERROR_PARAMETERS;
      _x = _ptg.X;
      _y = _ptg.Y;
      return false;
    }
    if (_ptg.X == GIS_CS_PROJ_MARKER || _ptg.Y == GIS_CS_PROJ_MARKER || std::isnan(_ptg.X) ||
        std::isnan(_ptg.Y)) {
      FError = GIS_CS_PROJ_ERROR_POINT;
      _x = _ptg.X;
      _y = _ptg.Y;
      return false;
    }
    FError = 0;
    _x = (_ptg.X - P_x0) * P_ra;
    _y = (_ptg.Y - P_y0) * P_ra;
    return true;
  }

  // The geographic point from lam (relative to the central meridian) and phi, or the marker when
  // Error is set or either value is over 100 in magnitude (or NaN).
  void InverseEpilogue(TGIS_Point3D &_ptg, double _lam, double _phi)
  {
    if (FError == 0 && (!(std::fabs(_lam) <= 100) || !(std::fabs(_phi) <= 100)))
      FError = GIS_CS_PROJ_ERROR_POINT;
    if (FError != 0) {
      _ptg.X = GIS_CS_PROJ_MARKER;
      _ptg.Y = GIS_CS_PROJ_MARKER;
      return;
    }
    _ptg.X = AdjustLongitude(_lam + P_lam0);
    _ptg.Y = _phi;
  }

  // Marks a point failed by the projection's own test; the epilogue then gives the marker.
  void FailPoint() { FError = GIS_CS_PROJ_ERROR_POINT; }
  // Marks the parameters unusable (Error 101): every point then fails with 101 until a set-up
  // succeeds, instead of running on constants left from earlier parameters. The parameter named is
  // the one to blame, when there is one.
  void FailSetup(int _param = GIS_CS_PROJ_PARAMETER_COUNT)
  {
    FError = GIS_CS_PROJ_ERROR_PARAMETERS;
    if (!bParamsUnusable)
      FUnusableParameter = _param;
    bParamsUnusable = true;
  }

  // ----- the validity extent (radians) -----

  void SetValidity(double _lon0, double _half_width, double _lat0, double _half_height);
  void SetValidityLatLimits(double _lon0, double _half_width, double _lat0, double _half_height, double _min_lat,
                            double _max_lat);
  // The longitude limits are relative to lon0 (the central meridian), the latitude limits absolute.
  void SetValidityLimits(double _lon0, double _half_width, double _min_lon, double _max_lon, double _lat0,
                         double _half_height, double _min_lat, double _max_lat);
  // Longitudes within 179.99 degrees of the central meridian, latitudes within 89.99 degrees.
  void SetStandardWorldValidity();
  // For a projection centred on a pole (+1 north, -1 south), called after its validity is set: the
  // latitude limit on that side becomes the pole itself, and a point just short of it is not moved
  // onto it. The clamp keeps points off a pole where the formulas break down there; at the centre of
  // an azimuthal projection they do not, and a clamp at 89.99 degrees would move a point near the
  // centre by up to 1.1 km. Every longitude is taken: the meridian opposite the central one runs
  // through the map, no edge of it, and a clamp 0.01 degrees short of it would open a gap there
  // (350 m at 81 degrees in a polar stereographic) between lines that reach it from either side.
  void OpenValidityAtPole(int _pole);

  // ----- shared arithmetic (es is the squared eccentricity) -----

  static constexpr double PoleTolerance = 1e-7;

  // lon unchanged within 1e-6 of [-pi, pi]; else wrapped into it by whole turns.
  static double AdjustLongitude(double _lon)
  {
    if (std::fabs(_lon) - std::numbers::pi <= 1e-6)
      return _lon;
    return WrapLongitude(_lon);
  }
  static double AuthalicQ(double _sinphi, double _e, double _one_es);
  // The latitude of a q value, or 1.7e308 when |q/2| > 1 or 10 steps do not reach 1e-10.
  static double AuthalicLatitudeFromQ(double _q, double _e, double _one_es);
  static TGIS_CSProjMeridianCoefficients MeridionalCoefficients(double _es);
  // The meridian arc in units of the semi-major axis.
  static double MeridionalDistance(double _phi, double _sinphi, double _cosphi,
                                   const TGIS_CSProjMeridianCoefficients &_en)
  {
    const double s = _sinphi * _sinphi;
    return _en[0] * _phi - _sinphi * _cosphi * (_en[1] + s * (_en[2] + s * (_en[3] + s * _en[4])));
  }
  // The latitude of an arc; Error 100 (and the last estimate) after 15 steps short of 1e-7.
  double MeridionalDistanceInverse(double _m, double _es, const TGIS_CSProjMeridianCoefficients &_en);
  static double ParallelRadius(double _sinphi, double _cosphi, double _es)
  {
    return _cosphi / std::sqrt(1 - _es * _sinphi * _sinphi);
  }
  static double ConformalTs(double _phi, double _sinphi, double _e)
  {
    const double esinphi = _e * _sinphi;
    return std::tan(0.5 * (HalfPi - _phi)) / std::pow((1 - esinphi) / (1 + esinphi), 0.5 * _e);
  }
  // The latitude of a ts value; Error 100 and 1.7e308 when 15 steps do not reach 1e-10.
  double ConformalTsInverse(double _ts, double _e);
  // The same latitude by Newton's method on the tangent of the latitude (Karney): the tangent of the
  // conformal latitude, (1/ts - ts) / 2, is inverted in two steps for any latitude, where the
  // fixed point of ConformalTsInverse takes five or more. Error 100 and 1.7e308 when five steps do
  // not converge.
  double ConformalTsInverseNewton(double _ts, double _e);
  // asin and acos clamped to their domain; Error 100 when the argument is beyond it by more than
  // rounding.
  double SafeArcSin(double _x);
  double SafeArcCos(double _x);
  static double SafeSqrt(double _x) { return _x > 0 ? std::sqrt(_x) : 0; }
  static double SafeArcTan2(double _y, double _x)
  {
    if (std::fabs(_y) < 1e-50 && std::fabs(_x) < 1e-50)
      return 0;
    return std::atan2(_y, _x);
  }
  static TGIS_CSProjAuthalicCoefficients AuthalicCoefficients(double _es);
  static double LatitudeFromAuthalic(double _beta, const TGIS_CSProjAuthalicCoefficients &_c);
  // The latitude whose q is _q, from the near guess _phi (the series above): Newton's steps take the
  // series' 1e-8 degrees on the WGS 84 ellipsoid to the last digits. Near a pole the guess stays.
  static double RefineLatitudeFromQ(double _phi, double _q, double _e, double _one_es);
  // z (C0 + z (C1 + ... + z Cn)); the derivative form also gives d/dz of it.
  static TGIS_Complex ComplexPolynomial(const TGIS_Complex &_z, const TGIS_Complex *_c, int _n);
  static TGIS_Complex ComplexPolynomialDerivative(const TGIS_Complex &_z, const TGIS_Complex *_c, int _n,
                                                  TGIS_Complex &_derivative);

  std::int32_t FError = 0;
  TGIS_CSProjType FSubtype = gisProjectionTypeMiscellanous;
  TGIS_CSProjParameterSet FParametersSet;
  TGIS_CSProjParametersInternal FParameters;
  bool FIsRevertible = true;
  bool FIsEllipsoid = true;
  bool FIsSpheroid = true;
  bool FIsGrid = false;
  bool FIsXYZ = false;
  QString FDescription;
  TGIS_CSDatum *FDatum = nullptr;
  TGIS_CSEllipsoid *FEllipsoid = nullptr;
  TGIS_Extent FValidityExtentWGS{0, 0, 0, 0};
  TGIS_Point FValidityOriginWGS{0, 0};
  // The pole the projection is centred on (+1, -1; 0 none): see OpenValidityAtPole.
  int FOpenPole = 0;
  bool bParamsModified = false;
  // The last set-up found the parameters unusable (see FailSetup); cleared by the next set-up.
  bool bParamsUnusable = false;
  int FUnusableParameter = GIS_CS_PROJ_PARAMETER_COUNT;

  double P_a = 0;
  double P_e = 0;
  double P_es = 0;
  double P_ra = 0;
  double P_one_es = 0;
  double P_rone_es = 0;
  double P_lam0 = 0;
  double P_phi0 = 0;
  double P_x0 = 0;
  double P_y0 = 0;
  double P_k0 = 1;

private:
  static double WrapLongitude(double _lon);
  // lon moved by whole turns to within a half turn of _centre; a count of turns beyond 32 bits
  // leaves it as it is (the clamp then takes it).
  static double NearestTurn(double _lon, double _centre);
  // The parameters of another projection, taken by a fresh copy; its constants follow them.
  void TakeParametersOf(const TGIS_CSProjAbstract &_source);
};

// A projection that also turns geographic points into grid reference texts and back.
class TGIS_CSProjGridAbstract : public TGIS_CSProjAbstract
{
public:
  using TGIS_CSProjAbstract::TGIS_CSProjAbstract;

  virtual QString ProjectedTxt(const TGIS_Point &_ptg) = 0;
  virtual QString ProjectedTxt(const TGIS_Point &_ptg, int32_t _precision) = 0;
  virtual TGIS_Point UnprojectedTxt(const QString &_txt) = 0;
};
