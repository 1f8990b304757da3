#pragma once

#include "gis/cs/GisCsProjList.h"
#include "gis/cs/GisCsProjectedList.h"

#include <QString>

#include <cstdint>

// Catalogue rows the tests need, in the entry format (angles in degrees, the false origin in the
// system's unit), with the EPSG dataset's definitions. A row is added only when the catalogue does
// not hold the code yet, so the tests work the same over the built-in rows.

struct TTestRow
{
  int32_t Code;
  const char16_t *Name;
  int32_t Geogcs;
  int32_t Units;
  int32_t Method;
  TGIS_CSProjDegrees Values;  // CM, LatO, FE, FN, SP1, SP2, PSP1, Zone, k, LonC, LatC, Az, points, XS, YS, rot
};

inline constexpr TTestRow TestRows[] = {
    {32633, u"WGS_84_UTM_zone_33N", 4326, 9001, 9807, {15, 0, 500000, 0, 0, 0, 0, 0, 0.9996}},
    {32733, u"WGS_84_UTM_zone_33S", 4326, 9001, 9807, {15, 0, 500000, 10000000, 0, 0, 0, 0, 0.9996}},
    {26718, u"NAD27_UTM_zone_18N", 4267, 9001, 9807, {-75, 0, 500000, 0, 0, 0, 0, 0, 0.9996}},
    {3857, u"WGS_84_Pseudo_Mercator", 4326, 9001, 1024, {0, 0, 0, 0, 0, 0, 0, 0, 1}},
    {2222, u"NAD83_Arizona_East_ft", 4269, 9002, 9807, {-110.166666666667, 31, 700000, 0, 0, 0, 0, 0, 0.9999}},
    {2227, u"NAD83_California_zone_3_ftUS", 4269, 9003, 9802,
     {-120.5, 36.5, 6561666.667, 1640416.667, 38.4333333333333, 37.0666666666667, 0, 0, 1}},
    {5514, u"S_JTSK_Krovak_East_North", 4156, 9001, 1041,
     {0, 0, 0, 0, 0, 0, 78.5, 0, 0.9999, 24.8333333333333, 49.5, 30.2881397527778}},
    {2065, u"S_JTSK_Ferro_Krovak", 4818, 9001, 9819,
     {0, 0, 0, 0, 0, 0, 78.5, 0, 0.9999, 42.5, 49.5, 30.2881397527778}},
    {22700, u"Deir_ez_Zor_Levant_Zone", 4227, 9001, 9817, {37.35, 34.65, 300000, 300000, 0, 0, 0, 0, 0.9996256}},
};

// The system of the code, its row added first when the catalogue lacks it; nil for a code without a row.
inline TGIS_CSProjectedCoordinateSystem *EnsureRow(int32_t _code)
{
  TGIS_CSProjectedCoordinateSystemList *catalogue = GisCSProjectedCoordinateSystemListInstance();
  if (TGIS_CSProjectedCoordinateSystem *cs = catalogue->ByEPSG(_code))
    return cs;
  for (const TTestRow &row : TestRows) {
    if (row.Code != _code)
      continue;
    return catalogue->Add(row.Code, QString::fromUtf16(row.Name), row.Geogcs, row.Units, row.Method,
                          CSProjParametersFromDegrees(row.Values));
  }
  return nullptr;
}
