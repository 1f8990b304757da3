#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

// The parameters of a map projection: angles in radians, false easting and northing in metres.

// The parameters in their fixed order; the ordinal is the bit of a TGIS_CSProjParameterSet.
enum TGIS_CSProjParameter : std::uint8_t {
  gppCentralMeridian,
  gppLatitudeOfOrigin,
  gppFalseEasting,
  gppFalseNorthing,
  gppStandardParallel_1,
  gppStandardParallel_2,
  gppPseudoStandardParallel_1,
  gppZone,
  gppScaleFactor,
  gppLongitudeOfCenter,
  gppLatitudeOfCenter,
  gppAzimuth,
  gppLongitudeOfPoint_1,
  gppLatitudeOfPoint_1,
  gppLongitudeOfPoint_2,
  gppLatitudeOfPoint_2,
  gppXScale,
  gppYScale,
  gppXYPlaneRotation,
};

inline constexpr int GIS_CS_PROJ_PARAMETER_COUNT = 19;

// A set of parameters: bit n stands for the parameter of ordinal n, so Mask() is the set's number.
class TGIS_CSProjParameterSet
{
public:
  constexpr TGIS_CSProjParameterSet() = default;
  constexpr TGIS_CSProjParameterSet(std::initializer_list<TGIS_CSProjParameter> _params)
  {
    for (const TGIS_CSProjParameter p : _params)
      FMask |= Bit(p);
  }
  static constexpr TGIS_CSProjParameterSet FromMask(std::uint32_t _mask)
  {
    TGIS_CSProjParameterSet result;
    result.FMask = _mask & ((1u << GIS_CS_PROJ_PARAMETER_COUNT) - 1);
    return result;
  }

  constexpr std::uint32_t Mask() const { return FMask; }
  constexpr bool Contains(TGIS_CSProjParameter _param) const { return (FMask & Bit(_param)) != 0; }
  constexpr bool operator==(const TGIS_CSProjParameterSet &) const = default;

private:
  static constexpr std::uint32_t Bit(TGIS_CSProjParameter _param) { return 1u << unsigned(_param); }

  std::uint32_t FMask = 0;
};

// The public parameter record, fields in parameter order.
struct TGIS_CSProjParameters
{
  double CentralMeridian;
  double LatitudeOfOrigin;
  double FalseEasting;
  double FalseNorthing;
  double StandardParallel_1;
  double StandardParallel_2;
  double PseudoStandardParallel_1;
  std::int32_t Zone;
  double ScaleFactor;
  double LongitudeOfCenter;
  double LatitudeOfCenter;
  double Azimuth;
  double LongitudeOfPoint_1;
  double LatitudeOfPoint_1;
  double LongitudeOfPoint_2;
  double LatitudeOfPoint_2;
  double XScale;
  double YScale;
  double XYPlaneRotation;
};

// The Double fields of TGIS_CSProjParameters by parameter; nil for gppZone, the one integer field.
double TGIS_CSProjParameters::*GisCSProjParameterField(TGIS_CSProjParameter _param);

// The name under which WKT text writes the parameter ("Standard_Parallel_1").
const char16_t *GisCSProjParameterWKTName(TGIS_CSProjParameter _param);

// The angles among the parameters: all but the false origin, Zone, ScaleFactor, XScale and YScale.
bool GisCSProjParameterIsAngle(TGIS_CSProjParameter _param);
// The longitudes: CentralMeridian, LongitudeOfCenter, LongitudeOfPoint_1 and LongitudeOfPoint_2.
bool GisCSProjParameterIsLongitude(TGIS_CSProjParameter _param);

// Every parameter but Zone, for the accessor families: X(name).
#define GIS_CS_PROJ_DOUBLE_PARAMETERS(X)                                                             \
  X(CentralMeridian) X(LatitudeOfOrigin) X(FalseEasting) X(FalseNorthing) X(StandardParallel_1)     \
  X(StandardParallel_2) X(PseudoStandardParallel_1) X(ScaleFactor) X(LongitudeOfCenter)              \
  X(LatitudeOfCenter) X(Azimuth) X(LongitudeOfPoint_1) X(LatitudeOfPoint_1) X(LongitudeOfPoint_2)    \
  X(LatitudeOfPoint_2) X(XScale) X(YScale) X(XYPlaneRotation)

struct TGIS_CSProjParametersInternalElement
{
  std::uint8_t Id;
  double Value;
};

// The stored parameters: only values that differ from the default are kept, so an absent value,
// 0 and NaN are one and the same for every parameter but ScaleFactor (whose default is 1). Ids:
// 1 .. 7 the parameters before Zone, 9 Zone, 10 .. 17 ScaleFactor .. LatitudeOfPoint_2, 19 .. 21
// XScale, YScale, XYPlaneRotation.
class TGIS_CSProjParametersInternal
{
public:
  std::vector<TGIS_CSProjParametersInternalElement> ar;

  // The storage id of a parameter.
  static std::uint8_t IdOf(TGIS_CSProjParameter _param);

  // The first element's value with that id; 0 when there is none.
  double GetValue(std::uint8_t _id) const;
  // Replaces the element with that id, or removes it when _value is NaN or 0; with none, appends
  // one unless _value is NaN or 0.
  void SetValue(std::uint8_t _id, double _value);
  // Removes the element at the index (nothing outside the array).
  void DeleteAt(int _index);

  // The stored Double rounded to the nearest integer, ties to even; 0 when absent.
  std::int32_t GetZone() const;
  void SetZone(std::int32_t _value);

  // Any parameter by its ordinal, with the rules above (Zone as its rounded number). ScaleFactor
  // reads 1 when absent and stores NaN and 1 as absent.
  double Get(TGIS_CSProjParameter _param) const;
  void Set(TGIS_CSProjParameter _param, double _value);

#define GIS_CS_PROJ_INTERNAL_ACCESSORS(name)                                                         \
  double Get##name() const { return Get(gpp##name); }                                              \
  void Set##name(double _value) { Set(gpp##name, _value); }
  GIS_CS_PROJ_DOUBLE_PARAMETERS(GIS_CS_PROJ_INTERNAL_ACCESSORS)
#undef GIS_CS_PROJ_INTERNAL_ACCESSORS

private:
  double ReadScaleFactor() const;
  void WriteScaleFactor(double _value);

public:
  // All 19 fields: absent Doubles read 0, ScaleFactor 1, Zone 0.
  TGIS_CSProjParameters ToParameters() const;
  // Stores all 19 fields through the setters.
  void FromParameters(const TGIS_CSProjParameters &_params);
};
