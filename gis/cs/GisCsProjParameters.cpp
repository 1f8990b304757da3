/*
 * Stores projection parameters sparsely as id and value pairs and converts them to and from the
 * full record. Constant tables indexed by parameter ordinal supply the storage id, record field
 * and WKT name, so their order must follow the enum. Reads and writes by parameter go through Get
 * and Set, which treat the zone and scale factor specially and leave the rest to GetValue and
 * SetValue.
 */
#include "gis/cs/GisCsProjParameters.h"

#include "platform/rtl/Math.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// Ids are not simply ordinal plus one, as 8 and 18 are left out: gppZone, ordinal 7, has id 9, and
// gppXScale, ordinal 16, has id 19.
constexpr std::array<std::uint8_t, GIS_CS_PROJ_PARAMETER_COUNT> StorageIds = {
    1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 20, 21};

// This and the next id must equal the StorageIds entries for gppZone and gppScaleFactor, or the
// special accessors and the general ones would use different elements.
constexpr std::uint8_t ZoneId = 9;
constexpr std::uint8_t ScaleFactorId = 10;

using TField = double TGIS_CSProjParameters::*;

// The null slot keeps Zone's place: its field is an integer, which a pointer to a double member
// cannot address. Both conversions use that null to recognise it.
constexpr std::array<TField, GIS_CS_PROJ_PARAMETER_COUNT> Fields = {
    &TGIS_CSProjParameters::CentralMeridian,
    &TGIS_CSProjParameters::LatitudeOfOrigin,
    &TGIS_CSProjParameters::FalseEasting,
    &TGIS_CSProjParameters::FalseNorthing,
    &TGIS_CSProjParameters::StandardParallel_1,
    &TGIS_CSProjParameters::StandardParallel_2,
    &TGIS_CSProjParameters::PseudoStandardParallel_1,
    nullptr,
    &TGIS_CSProjParameters::ScaleFactor,
    &TGIS_CSProjParameters::LongitudeOfCenter,
    &TGIS_CSProjParameters::LatitudeOfCenter,
    &TGIS_CSProjParameters::Azimuth,
    &TGIS_CSProjParameters::LongitudeOfPoint_1,
    &TGIS_CSProjParameters::LatitudeOfPoint_1,
    &TGIS_CSProjParameters::LongitudeOfPoint_2,
    &TGIS_CSProjParameters::LatitudeOfPoint_2,
    &TGIS_CSProjParameters::XScale,
    &TGIS_CSProjParameters::YScale,
    &TGIS_CSProjParameters::XYPlaneRotation,
};

constexpr std::array<const char16_t *, GIS_CS_PROJ_PARAMETER_COUNT> WKTNames = {
    u"Central_Meridian",     u"Latitude_Of_Origin",   u"False_Easting",        u"False_Northing",
    u"Standard_Parallel_1",  u"Standard_Parallel_2",  u"Pseudo_Standard_Parallel_1",
    u"Zone",                 u"Scale_Factor",         u"Longitude_Of_Center",  u"Latitude_Of_Center",
    u"Azimuth",              u"Longitude_Of_Point_1", u"Latitude_Of_Point_1",  u"Longitude_Of_Point_2",
    u"Latitude_Of_Point_2",  u"X_Scale",              u"Y_Scale",              u"XY_Plane_Rotation",
};

// NaN equals nothing, not even itself, so it needs its own test; negative zero passes the
// comparison and also counts as absent.
bool Absent(double _value)
{
  return std::isnan(_value) || _value == 0;
}

} // namespace

double TGIS_CSProjParameters::*GisCSProjParameterField(TGIS_CSProjParameter _param)
{
  return Fields[_param];
}

const char16_t *GisCSProjParameterWKTName(TGIS_CSProjParameter _param)
{
  return WKTNames[_param];
}

bool GisCSProjParameterIsAngle(TGIS_CSProjParameter _param)
{
  switch (_param) {
  case gppFalseEasting:
  case gppFalseNorthing:
  case gppZone:
  case gppScaleFactor:
  case gppXScale:
  case gppYScale:
    return false;
  // A parameter added to the enum counts as an angle unless it is listed above.
  default:
    return true;
  }
}

bool GisCSProjParameterIsLongitude(TGIS_CSProjParameter _param)
{
  return _param == gppCentralMeridian || _param == gppLongitudeOfCenter || _param == gppLongitudeOfPoint_1 ||
         _param == gppLongitudeOfPoint_2;
}

std::uint8_t TGIS_CSProjParametersInternal::IdOf(TGIS_CSProjParameter _param)
{
  return StorageIds[_param];
}

double TGIS_CSProjParametersInternal::GetValue(std::uint8_t _id) const
{
  for (const TGIS_CSProjParametersInternalElement &element : ar)
    if (element.Id == _id)
      return element.Value;
  return 0;
}

void TGIS_CSProjParametersInternal::SetValue(std::uint8_t _id, double _value)
{
  const auto found = std::find_if(ar.begin(), ar.end(), [_id](const auto &e) { return e.Id == _id; });
  if (found == ar.end()) {
    if (!Absent(_value))
      ar.push_back({_id, _value});
  } else if (Absent(_value)) {
    ar.erase(found);
  } else {
    found->Value = _value;
  }
}

void TGIS_CSProjParametersInternal::DeleteAt(int _index)
{
  if (_index >= 0 && std::size_t(_index) < ar.size())
    ar.erase(ar.begin() + _index);
}

std::int32_t TGIS_CSProjParametersInternal::GetZone() const
{
  // Rounded in 64 bits and clamped before narrowing: a stored 3000000000 reads as 2147483647
  // instead of wrapping round.
  const int64_t zone = Round(GetValue(ZoneId));
  return std::int32_t(std::clamp<int64_t>(zone, std::numeric_limits<std::int32_t>::min(),
                                          std::numeric_limits<std::int32_t>::max()));
}

void TGIS_CSProjParametersInternal::SetZone(std::int32_t _value)
{
  SetValue(ZoneId, _value);
}

double TGIS_CSProjParametersInternal::ReadScaleFactor() const
{
  const double value = GetValue(ScaleFactorId);
  // The setters never store 0, so 0 here means that no element exists, and the neutral factor 1 is
  // returned.
  return value == 0 ? 1 : value;
}

void TGIS_CSProjParametersInternal::WriteScaleFactor(double _value)
{
  // Writing 1 becomes 0, which removes the element; writing 0 does the same, so it also reads back
  // as 1.
  SetValue(ScaleFactorId, _value == 1 ? 0 : _value);
}

double TGIS_CSProjParametersInternal::Get(TGIS_CSProjParameter _param) const
{
  switch (_param) {
  case gppZone:
    return GetZone();
  case gppScaleFactor:
    return ReadScaleFactor();
  default:
    return GetValue(IdOf(_param));
  }
}

void TGIS_CSProjParametersInternal::Set(TGIS_CSProjParameter _param, double _value)
{
  // Zone takes the general branch and is stored unrounded: 31.4 stays in the element, while Get
  // returns 31.
  if (_param == gppScaleFactor)
    WriteScaleFactor(_value);
  else
    SetValue(IdOf(_param), _value);
}

TGIS_CSProjParameters TGIS_CSProjParametersInternal::ToParameters() const
{
  TGIS_CSProjParameters result{};
  for (int i = 0; i < GIS_CS_PROJ_PARAMETER_COUNT; ++i) {
    const auto param = TGIS_CSProjParameter(i);
    if (const TField field = Fields[param])
      result.*field = Get(param);
  }
  // The loop passes over Zone because it has no double field, so it is filled in here.
  result.Zone = GetZone();
  return result;
}

void TGIS_CSProjParametersInternal::FromParameters(const TGIS_CSProjParameters &_params)
{
  // Each parameter is overwritten or, at its default, removed, so no earlier clearing is needed;
  // elements with ids outside StorageIds stay.
  for (int i = 0; i < GIS_CS_PROJ_PARAMETER_COUNT; ++i) {
    const auto param = TGIS_CSProjParameter(i);
    if (const TField field = Fields[param])
      Set(param, _params.*field);
    else
      SetZone(_params.Zone);
  }
}
