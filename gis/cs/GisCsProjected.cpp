/*
 * Converts points and extents between projected coordinates and WGS 84 by chaining three steps,
 * the linear unit, the map projection and the datum shift of the geographic system, and runs them
 * in reverse on the way back. The constructor resolves the catalogue entries and stores the
 * parameters; the projection object and the valid area are built from these on first use and
 * dropped by Assign, so other methods reach them through GetProjection and ValidArea. Conversions
 * report through FError, and a run whose bulk conversion throws is handed to the base class.
 * PROJCS text is written from the same definition, turned back to its own units and prime
 * meridian.
 */
#include "gis/cs/GisCsProjected.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisUtilsNumbers.h"
#include "gis/cs/GisCsDatum.h"
#include "gis/cs/GisCsEsriNames.h"
#include "gis/cs/GisCsGeographicList.h"
#include "gis/cs/GisCsPrimeMeridian.h"
#include "gis/cs/GisCsProjList.h"
#include "gis/cs/GisCsProjections.h"
#include "gis/cs/GisCsUnits.h"
#include "gis/cs/GisCsValidArea.h"
#include "gis/cs/GisCsWktProjection.h"

#include "platform/rtl/Format.h"

#include <cmath>
#include <exception>
#include <vector>

namespace {

// Codes from here up are the kernel's own (projections from 810001, automatic codes from 7000000):
// no authority names them.
constexpr int32_t OwnCodeBase = 200000;

// The longitudes among the parameters, which the projection takes relative to Greenwich.
constexpr TGIS_CSProjParameter Longitudes[] = {gppCentralMeridian, gppLongitudeOfCenter, gppLongitudeOfPoint_1,
                                               gppLongitudeOfPoint_2};

// How a parameter is written in PROJCS text.
enum TParameterKind {
  LongitudeKind,  // an angle relative to the prime meridian, in the angular unit
  AngleKind,      // an angle in the angular unit
  LengthKind,     // in the linear unit, 4 decimals
  NumberKind,     // a plain number
  IntegerKind,    // the zone
};

// The kind of each parameter's value, by parameter ordinal.
constexpr TParameterKind ParameterKinds[GIS_CS_PROJ_PARAMETER_COUNT] = {
    LongitudeKind, AngleKind, LengthKind, LengthKind,
    AngleKind, AngleKind, AngleKind, IntegerKind,
    NumberKind, LongitudeKind, AngleKind, AngleKind,
    LongitudeKind, AngleKind, LongitudeKind, AngleKind,
    NumberKind, NumberKind, AngleKind,
};

// Codes 1 to 199999 give a clause, so 32633 yields ,AUTHORITY["EPSG","32633"], while 0, a negative
// code or 810001 yields an empty text. The leading comma belongs to the result, so the PROJCS
// pattern needs no separator that would be left over when the clause is empty.
QString Authority(int32_t _code)
{
  if (_code <= 0 || _code >= OwnCodeBase)
    return QString();
  return Format(QStringLiteral(",AUTHORITY[\"EPSG\",\"%d\"]"), {_code});
}

} // namespace

TGIS_CSProjectedCoordinateSystem::TGIS_CSProjectedCoordinateSystem(int32_t _epsg, const QString &_wkt,
                                                                   int32_t _geocs, int32_t _units,
                                                                   int32_t _projection,
                                                                   const TGIS_CSProjParameters &_parameters)
    : TGIS_CSProjectedCoordinateSystem(_epsg, _wkt, _geocs, _units, _projection, _parameters, false, 0)
{
}

TGIS_CSProjectedCoordinateSystem::TGIS_CSProjectedCoordinateSystem(int32_t _epsg, const QString &_wkt,
                                                                   int32_t _geocs, int32_t _units,
                                                                   int32_t _projection,
                                                                   const TGIS_CSProjParameters &_parameters,
                                                                   bool _reversed_coordinates, int32_t)
    : TGIS_CSCoordinateSystem(_epsg, _wkt)
{
  FReversedCoordinates = _reversed_coordinates;
  // The geographic system and the unit are kept as plain pointers to catalogue entries. The system
  // never deletes them, so the entries have to outlive it.
  FGeocs = GisCSGeographicCoordinateSystemListInstance()->ByEPSG(_geocs);
  if (!FGeocs)
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_PRJ_GEOCS_NOEXIST), QString(), _geocs);
  // The list's object is only asked for its parameter set here; the system's own copy waits for
  // GetProjection.
  const TGIS_CSProjAbstract *projection = GisCSProjListInstance()->ByEPSG(_projection);
  if (!projection)
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_PRJ_PROJECTION_NOEXIST), QString(), _projection);
  // The code is kept as given, even where the list answers it with an entry of another code, so a
  // comparison of projections has to look it up again first, as Matches does.
  FProjectionEPSG = _projection;
  FUnits = GisCSUnitsListInstance()->ByEPSG(_units);
  if (!FUnits)
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_PRJ_UNITS_NOEXIST), QString(), _units);

  // Given relative to the prime meridian, kept relative to Greenwich.
  TGIS_CSProjParameters parameters = _parameters;
  // In radians, like the parameters: on a prime meridian 2.5 degrees east, a central meridian
  // given as 0 is stored as about 0.0436. A parameter that is not given stays NaN.
  const double meridian = FGeocs->PrimeMeridian()->Longitude();
  for (const TGIS_CSProjParameter longitude : Longitudes) {
    double &value = parameters.*GisCSProjParameterField(longitude);
    if (!std::isnan(value))
      value += meridian;
  }
  FProjectionParams.FromParameters(parameters);
  FProjectionParamsSet = projection->ParametersSet();
}

// Defined here because the header only declares the types held by the two unique_ptr members, and
// deleting them needs the full types.
TGIS_CSProjectedCoordinateSystem::~TGIS_CSProjectedCoordinateSystem() = default;

// The returned object stays owned by the system and is valid until Assign or the destructor drops
// it. The first call fills a mutable member without a lock, so it counts as a write although the
// method is const.
TGIS_CSProjAbstract *TGIS_CSProjectedCoordinateSystem::GetProjection() const
{
  if (!FProjection) {
    const TGIS_CSProjAbstract *prototype = GisCSProjListInstance()->ByEPSG(FProjectionEPSG);
    if (!prototype)
      throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_PRJ_PROJECTION_NOEXIST), QString(), FProjectionEPSG);
    // A copy, because the list's object serves every system with this projection, and setting
    // parameters or a datum on it would change them all. It is stored only when fully set, so an
    // exception on the way leaves FProjection empty and the next call starts afresh.
    std::unique_ptr<TGIS_CSProjAbstract> projection = prototype->CreateCopy();
    projection->SetParameters(FProjectionParams.ToParameters());
    projection->SetDatum(FGeocs->Datum());
    FProjection = std::move(projection);
  }
  return FProjection.get();
}

TGIS_CSValidArea &TGIS_CSProjectedCoordinateSystem::ValidArea()
{
  if (!FValidArea) {
    const TGIS_CSProjAbstract *projection = GetProjection();
    FValidArea =
        std::make_unique<TGIS_CSValidArea>(*this, projection->ValidityOriginWGS(), projection->ValidityExtentWGS());
  }
  return *FValidArea;
}

void TGIS_CSProjectedCoordinateSystem::Assign(const TGIS_CSAbstract &_source)
{
  if (&_source == this)
    return;
  TGIS_CSCoordinateSystem::Assign(_source);
  // A source of another kind hands over just what the base Assign takes; the geographic system,
  // unit and projection here stay as they were.
  if (const auto *source = dynamic_cast<const TGIS_CSProjectedCoordinateSystem *>(&_source)) {
    FGeocs = source->FGeocs;
    FUnits = source->FUnits;
    FProjectionEPSG = source->FProjectionEPSG;
    FProjectionParams = source->FProjectionParams;
    FProjectionParamsSet = source->FProjectionParamsSet;
    // Both objects were built from the old definition and would go on converting with its
    // parameters and datum. Emptied, they are rebuilt from the new fields on next use.
    FValidArea.reset();
    FProjection.reset();
  }
}

QString TGIS_CSProjectedCoordinateSystem::GetFullWKT() const
{
  const TGIS_CSProjAbstract *projection = GetProjection();
  // The name, the choice of parameters and their values come from this form, not from
  // FProjectionParams; the authority code below is still the projection's own.
  const TGIS_CSWktProjection form = GisCSWktProjection(*projection);
  const double f = FUnits->Factor();
  const double g = FGeocs->Units()->Factor();
  const double meridian = FGeocs->PrimeMeridian()->Longitude();

  QString parameters;
  // Parameters are written in the order of their ordinals, which is also the index into
  // ParameterKinds.
  for (int i = 0; i < GIS_CS_PROJ_PARAMETER_COUNT; ++i) {
    const auto param = TGIS_CSProjParameter(i);
    if (!form.Written.Contains(param))
      continue;
    // The zone, the one integer parameter, has no double field to read (its field pointer is nil).
    const double value = ParameterKinds[i] == IntegerKind ? 0 : form.Values.*GisCSProjParameterField(param);
    QString text;
    switch (ParameterKinds[i]) {
    case LongitudeKind:
      // Takes back what the constructor added: 0.0436 stored on a prime meridian 2.5 degrees east
      // is written as 0 again.
      text = GisFloatToStrDot((value - meridian) / g);
      break;
    case AngleKind:
      text = GisFloatToStrDot(value / g);
      break;
    case LengthKind:
      // Stored in metres and written in the system's unit: 500000 with a unit of 0.3048 m becomes
      // 1640419.9475.
      text = GisFloatToStrDotRounded(4, value / f);
      break;
    case NumberKind:
      text = GisFloatToStrDot(value);
      break;
    case IntegerKind:
      text = QString::number(form.Zone);
      break;
    }
    parameters += Format(QStringLiteral(",PARAMETER[\"%s\",%s]"),
                         {QString::fromUtf16(GisCSProjParameterWKTName(param)), text});
  }

  // A name in the ESRI map replaces the system's own in the text, while the closing authority
  // clause keeps the system's code.
  const TGIS_CSAbstract *esri = GisEsriProjcsMapInstance()->ByEPSG(EPSG());
  return Format(QStringLiteral("PROJCS[\"%s\",%s,PROJECTION[\"%s\"%s]%s,UNIT[\"%s\",%s%s]%s]"),
                {esri ? esri->WKT() : WKT(), FGeocs->FullWKT(), form.Name, Authority(projection->EPSG()), parameters,
                 FUnits->WKT(), GisFloatToStrDot(f), Authority(FUnits->EPSG()), Authority(EPSG())});
}

TGIS_Extent TGIS_CSProjectedCoordinateSystem::GetValidityExtentWGS() const
{
  return GetProjection()->ValidityExtentWGS();
}

TGIS_Point TGIS_CSProjectedCoordinateSystem::ToGeocs(const TGIS_Point &_ptg)
{
  // The point goes through at height 0, and the height that comes out is dropped. FError is set by
  // the 3D method.
  const TGIS_Point3D result = ToGeocs3D({_ptg.X, _ptg.Y, 0, 0});
  return {result.X, result.Y};
}

TGIS_Point3D TGIS_CSProjectedCoordinateSystem::ToGeocs3D(const TGIS_Point3D &_ptg)
{
  FError = 0;
  TGIS_CSProjAbstract *projection = GetProjection();
  const double f = FUnits->Factor();
  TGIS_Point3D p{_ptg.X * f, _ptg.Y * f, _ptg.Z, _ptg.M};
  projection->Unproject3D_Ref(p);
  // The point is returned as the projection left it. The datum shift and the division by g would
  // alter the failure marker, and callers could no longer recognise it.
  if (projection->Error() != 0) {
    FError = projection->Error();
    return p;
  }
  // The shift works in radians, so it has to come before the change to the angular unit.
  FGeocs->Datum()->ToWGS3D_Ref(p);
  const double g = FGeocs->Units()->Factor();
  return {p.X / g, p.Y / g, p.Z, p.M};
}

TGIS_Point TGIS_CSProjectedCoordinateSystem::FromGeocs(const TGIS_Point &_ptg)
{
  const TGIS_Point3D result = FromGeocs3D({_ptg.X, _ptg.Y, 0, 0});
  return {result.X, result.Y};
}

// The steps of ToGeocs3D backwards: angular unit to radians, shift from WGS 84 to the system's
// datum, projection, metres to the linear unit.
TGIS_Point3D TGIS_CSProjectedCoordinateSystem::FromGeocs3D(const TGIS_Point3D &_ptg)
{
  FError = 0;
  TGIS_CSProjAbstract *projection = GetProjection();
  const double g = FGeocs->Units()->Factor();
  TGIS_Point3D p{_ptg.X * g, _ptg.Y * g, _ptg.Z, _ptg.M};
  FGeocs->Datum()->FromWGS3D_Ref(p);
  projection->Project3D_Ref(p);
  if (projection->Error() != 0) {
    FError = projection->Error();
    return p;
  }
  const double f = FUnits->Factor();
  return {p.X / f, p.Y / f, p.Z, p.M};
}

void TGIS_CSProjectedCoordinateSystem::ToWGS3D_Ref(TGIS_Point3D &_ptg)
{
  FError = 0;
  // Fetched before the point is touched, so if this throws the caller still has the input. After a
  // failed projection, by contrast, the point no longer holds it.
  TGIS_CSProjAbstract *projection = GetProjection();
  const double f = FUnits->Factor();
  _ptg.X *= f;
  _ptg.Y *= f;
  _ptg.Z *= f;
  projection->Unproject3D_Ref(_ptg);
  if (projection->Error() != 0) {
    FError = projection->Error();
    return;
  }
  FGeocs->Datum()->ToWGS3D_Ref(_ptg);
}

void TGIS_CSProjectedCoordinateSystem::FromWGS3D_Ref(TGIS_Point3D &_ptg)
{
  FError = 0;
  TGIS_CSProjAbstract *projection = GetProjection();
  FGeocs->Datum()->FromWGS3D_Ref(_ptg);
  projection->Project3D_Ref(_ptg);
  // Leaves before the division, which would turn the failure marker into an ordinary looking
  // number.
  if (projection->Error() != 0) {
    FError = projection->Error();
    return;
  }
  const double f = FUnits->Factor();
  _ptg.X /= f;
  _ptg.Y /= f;
  _ptg.Z /= f;
}

void TGIS_CSProjectedCoordinateSystem::FromWGSRun(std::span<TGIS_CSRunPoint> _run)
{
  // The work is done on copies, so that _run still holds its input when an exception sends it to
  // the base class.
  std::vector<TGIS_Point3D> points(_run.size());
  TGIS_CSProjAbstract *projection = nullptr;
  try {
    projection = GetProjection();
    for (std::size_t i = 0; i < _run.size(); ++i)
      points[i] = {_run[i].Point.X, _run[i].Point.Y, 0, 0};
    // A datum without a shift leaves every point as it is.
    const TGIS_CSDatum *datum = FGeocs->Datum();
    if (datum->Transform())
      for (TGIS_Point3D &p : points)
        datum->FromWGS3D_Ref(p);
    projection->ProjectPoints(points);
  } catch (const std::exception &) {
    // Point by point, so that a failure stays with its own point.
    TGIS_CSCoordinateSystem::FromWGSRun(_run);
    return;
  }
  // One code for the whole run; which points failed is told by Converted alone.
  FError = projection->Error();
  // Metres need no division (which would give the same).
  const double f = FUnits->Factor();
  const bool metres = f == 1;
  for (std::size_t i = 0; i < _run.size(); ++i) {
    const TGIS_Point3D &p = points[i];
    // A failed point is known by the exact marker in X, so this test precedes the division, and
    // such a point is passed on undivided.
    _run[i].Converted = p.X != GIS_CS_PROJ_MARKER;
    _run[i].Point = _run[i].Converted && !metres ? TGIS_Point{p.X / f, p.Y / f} : TGIS_Point{p.X, p.Y};
  }
}

void TGIS_CSProjectedCoordinateSystem::ToWGSRun(std::span<TGIS_CSRunPoint> _run)
{
  std::vector<TGIS_Point3D> points(_run.size());
  TGIS_CSProjAbstract *projection = nullptr;
  try {
    projection = GetProjection();
    const double f = FUnits->Factor();
    for (std::size_t i = 0; i < _run.size(); ++i)
      points[i] = {_run[i].Point.X * f, _run[i].Point.Y * f, 0, 0};
    projection->UnprojectPoints(points);
    const TGIS_CSDatum *datum = FGeocs->Datum();
    // Points that failed to unproject are left out: a shift would move X off the marker, and the
    // loop below would then report them as converted.
    if (datum->Transform())
      for (TGIS_Point3D &p : points)
        if (p.X != GIS_CS_PROJ_MARKER)
          datum->ToWGS3D_Ref(p);
  } catch (const std::exception &) {
    TGIS_CSCoordinateSystem::ToWGSRun(_run);
    return;
  }
  FError = projection->Error();
  for (std::size_t i = 0; i < _run.size(); ++i) {
    _run[i].Converted = points[i].X != GIS_CS_PROJ_MARKER;
    // The results stay in radians; unlike ToGeocs3D, no angular unit is applied.
    _run[i].Point = {points[i].X, points[i].Y};
  }
}

bool TGIS_CSProjectedCoordinateSystem::ConvertsAxesApart()
{
  try {
    // A datum shift computes each axis from both, so one without a shift is required.
    // GetProjection stands last, so the projection object is made only when the cheaper tests
    // pass, and an exception counts as no.
    return !FGeocs->Datum()->Transform() && FUnits->Factor() > 0 && GetProjection()->ProjectsAxesApart();
  } catch (const std::exception &) {
    return false;
  }
}

TGIS_Extent TGIS_CSProjectedCoordinateSystem::ExtentFromWGS(const TGIS_Extent &_extent)
{
  const std::optional<TGIS_Extent> result = ValidArea().ExtentFromWGS(_extent);
  // Set after the sampling, so codes left by single failed samples do not remain: an extent that
  // converts in part reports 0.
  FError = result ? 0 : GIS_CS_ERROR_EXTENT;
  return result.value_or(GIS_CS_GROWING_EXTENT);
}

TGIS_Extent TGIS_CSProjectedCoordinateSystem::ExtentToWGS(const TGIS_Extent &_extent)
{
  const std::optional<TGIS_Extent> result = ValidArea().ExtentToWGS(_extent);
  FError = result ? 0 : GIS_CS_ERROR_EXTENT;
  // The fallback has its minimum above its maximum, so it holds no point, and growing it by a
  // first point gives just that point.
  return result.value_or(GIS_CS_GROWING_EXTENT);
}
