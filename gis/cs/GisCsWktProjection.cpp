#include "gis/cs/GisCsWktProjection.h"

#include "gis/cs/GisCsEllipsoid.h"
#include "gis/cs/GisCsProjections.h"

#include <cmath>
#include <numbers>

namespace {

constexpr int32_t MercatorMethod = 9805;
constexpr int32_t TransverseMercatorSouthMethod = 9808;
constexpr int32_t PolarStereographicBMethod = 9829;
constexpr int32_t KrovakNorthMethod = 1041;
constexpr int32_t HotineAMethod = 9812;
constexpr int32_t HotineBMethod = 9815;

// The rotation of a Hotine form equals its azimuth when they differ by no more than this (radians).
constexpr double SameAngleTolerance = 1e-9;

// One form peers read: the name written for the method when Applies holds (nil: always), the
// parameters added to or left out of the class's set, and values given in place of the class's.
struct TPeerForm
{
  int32_t Method;
  bool (*Applies)(const TGIS_CSProjAbstract &);
  const char16_t *Name;
  TGIS_CSProjParameterSet Added;
  TGIS_CSProjParameterSet Omitted;
  void (*Adjust)(const TGIS_CSProjAbstract &, TGIS_CSWktProjection &);
};

bool NorthPole(const TGIS_CSProjAbstract &_projection)
{
  return _projection.GetStandardParallel_1() >= 0;
}

bool SouthPole(const TGIS_CSProjAbstract &_projection)
{
  return !NorthPole(_projection);
}

// Whether the plane of a Hotine form is turned by its azimuth, as ESRI's azimuth forms (which
// have no rotation of their own) turn it.
bool RotatedByAzimuth(const TGIS_CSProjAbstract &_projection)
{
  return std::fabs(std::remainder(_projection.GetXYPlaneRotation() - _projection.GetAzimuth(), 2 * std::numbers::pi)) <=
         SameAngleTolerance;
}

bool RotatedOtherwise(const TGIS_CSProjAbstract &_projection)
{
  return !RotatedByAzimuth(_projection);
}

// The north-oriented Krovak is ESRI's Krovak with its plane turned into east and north.
void NorthOrientedPlane(const TGIS_CSProjAbstract &, TGIS_CSWktProjection &_form)
{
  _form.Values.XScale = -1;
  _form.Values.YScale = 1;
  _form.Values.XYPlaneRotation = std::numbers::pi / 2;
}

// ESRI's and GDAL's Mercator takes the scale of the central line from its standard parallel alone
// (a Scale_Factor beside it is ignored). A scale other than 1 is written as the parallel of that
// scale on the ellipsoid: k = cos(phi) / sqrt(1 - e2 sin2(phi)) gives sin2(phi) = (1 - k2) / (1 - k2 e2).
// A scale above 1 has no such parallel: GDAL's one-parallel form takes it as it is.
bool ScaleAboveOne(const TGIS_CSProjAbstract &_projection)
{
  return std::fabs(_projection.GetScaleFactor()) > 1;
}

bool ScaleUpToOne(const TGIS_CSProjAbstract &_projection)
{
  return !ScaleAboveOne(_projection);
}

void ParallelOfScale(const TGIS_CSProjAbstract &_projection, TGIS_CSWktProjection &_form)
{
  const double k = std::fabs(_projection.GetScaleFactor());
  if (k == 1)
    return;
  const TGIS_CSEllipsoid *ellipsoid = _projection.Ellipsoid();
  const double es = ellipsoid && _projection.IsEllipsoid() ? ellipsoid->EcntrMajor() : 0;
  _form.Values.StandardParallel_1 = std::asin(std::sqrt((1 - k * k) / (1 - k * k * es)));
}

constexpr TPeerForm PeerForms[] = {
    {PolarStereographicBMethod, NorthPole, u"Stereographic_North_Pole", {}, {}, nullptr},
    {PolarStereographicBMethod, SouthPole, u"Stereographic_South_Pole", {}, {}, nullptr},
    {TransverseMercatorSouthMethod, nullptr, u"Transverse_Mercator_South_Orientated", {}, {}, nullptr},
    {KrovakNorthMethod, nullptr, u"Krovak", {gppXScale, gppYScale, gppXYPlaneRotation}, {}, NorthOrientedPlane},
    {HotineAMethod, RotatedOtherwise, u"Rectified_Skew_Orthomorphic_Natural_Origin", {}, {}, nullptr},
    {HotineAMethod, RotatedByAzimuth, u"Hotine_Oblique_Mercator_Azimuth_Natural_Origin", {}, {gppXYPlaneRotation},
     nullptr},
    {HotineBMethod, RotatedOtherwise, u"Rectified_Skew_Orthomorphic_Center", {}, {}, nullptr},
    {HotineBMethod, RotatedByAzimuth, u"Hotine_Oblique_Mercator_Azimuth_Center", {}, {gppXYPlaneRotation}, nullptr},
    {MercatorMethod, ScaleUpToOne, u"Mercator", {}, {gppScaleFactor}, ParallelOfScale},
    {MercatorMethod, ScaleAboveOne, u"Mercator_1SP", {}, {gppStandardParallel_1}, nullptr},
};

TGIS_CSProjParameterSet Union(TGIS_CSProjParameterSet _a, TGIS_CSProjParameterSet _b)
{
  return TGIS_CSProjParameterSet::FromMask(_a.Mask() | _b.Mask());
}

TGIS_CSProjParameterSet Less(TGIS_CSProjParameterSet _a, TGIS_CSProjParameterSet _b)
{
  return TGIS_CSProjParameterSet::FromMask(_a.Mask() & ~_b.Mask());
}

} // namespace

TGIS_CSWktProjection GisCSWktProjection(const TGIS_CSProjAbstract &_projection)
{
  TGIS_CSWktProjection form;
  form.Name = _projection.WKT();
  form.Written = _projection.ParametersSet();
  form.Values = _projection.GetParameters();
  form.Zone = _projection.GetZone();
  for (const TPeerForm &peer : PeerForms) {
    if (peer.Method != _projection.EPSG() || (peer.Applies && !peer.Applies(_projection)))
      continue;
    form.Name = QString::fromUtf16(peer.Name);
    form.Written = Less(Union(form.Written, peer.Added), peer.Omitted);
    if (peer.Adjust)
      peer.Adjust(_projection, form);
    break;
  }
  return form;
}
