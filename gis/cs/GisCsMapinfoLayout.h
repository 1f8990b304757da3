#pragma once

#include "gis/cs/GisCsProjParameters.h"

#include <cstdint>
#include <span>

// Where the parameters of a MapInfo projection number stand in a CoordSys clause, shared by the
// clause's writer and reader.

// How a clause value relates to the parameter of its slot.
enum TGIS_CSMapinfoValueKind : std::uint8_t {
  gisMapinfoAngle,      // degrees in the clause, radians in the parameter
  gisMapinfoLongitude,  // an angle counted from the prime meridian of the geographic system
  gisMapinfoLength,     // the clause's unit in the clause, metres in the parameter
  gisMapinfoNumber,     // the same number in both
  gisMapinfoNinety,     // 90 written, nothing read: the slot has no parameter
};

struct TGIS_CSMapinfoSlot
{
  TGIS_CSProjParameter Parameter;
  TGIS_CSMapinfoValueKind Kind;
};

struct TGIS_CSMapinfoLayout
{
  // The values in clause order.
  std::span<const TGIS_CSMapinfoSlot> Slots;
  // The third and fourth values are the standard parallels, written the smaller first.
  bool OrderedParallels = false;
  // Read: the false origin is 0 and the scale factor 1, whatever the projection's defaults.
  bool ZeroFalseOrigin = false;
  bool UnitScaleFactor = false;
  // Read: the plane rotation is the azimuth (the centre-and-azimuth Hotine).
  bool RotationIsAzimuth = false;
};

// The layout of a projection number (less 3000, 2000 or 1000 for numbers from 1000 up, which carry
// affine or bounds parts); nil for a number without parameters (0, 1 and the unknown ones).
const TGIS_CSMapinfoLayout *GisCSMapinfoLayout(int32_t _number);

// A number from 1000 up less the largest of 3000, 2000 and 1000 that leaves it non-negative.
int32_t GisCSMapinfoBaseNumber(int32_t _number);
