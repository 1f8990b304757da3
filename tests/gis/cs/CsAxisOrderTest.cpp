/*
 * Checks, over a table of EPSG codes, whether GisCsEpsgIsNorthFirst reports northing or latitude
 * as the first axis, including for compound systems and for codes that are zero, negative or
 * unknown, which must give false.
 */
#include "gis/cs/GisCsAxisOrder.h"

#include <gtest/gtest.h>

namespace {

struct AxisOrderCase
{
  std::int32_t Epsg;
  bool NorthFirst;
  // Printed with the code when a case fails, since the loop has no other way to tell which row it
  // was.
  const char *Why;
};

constexpr AxisOrderCase AxisOrderCases[] = {
  {4326, true, "WGS 84, latitude first"},
  {4269, true, "NAD83"},
  {4674, true, "SIRGAS 2000"},
  {4979, true, "WGS 84 3D"},
  {7035, false, "a geographic system the dataset orders longitude first"},
  {3857, false, "Web Mercator, easting first"},
  {32633, false, "UTM zone 33N"},
  {2180, true, "Poland CS92, northing first"},
  {31466, true, "DHDN Gauss-Kruger zone 2"},
  {3844, true, "Stereo 70"},
  {32661, true, "UPS North (N,E): both axes south along meridians, named northing then easting"},
  {5041, false, "UPS North (E,N)"},
  {3031, false, "Antarctic polar stereographic: easting first along a meridian"},
  {5498, true, "NAD83 + NAVD88 height: its horizontal part"},
  {7415, false, "Amersfoort / RD New + NAP height"},
  {0, false, "no code"},
  {-4326, false, "a negative code"},
  {999999, false, "a code the dataset does not have"},
};

} // namespace

TEST(CsAxisOrder, FollowsTheDatasetsAxisOrder)
{
  for (const AxisOrderCase &c : AxisOrderCases)
    EXPECT_EQ(GisCsEpsgIsNorthFirst(c.Epsg), c.NorthFirst) << c.Epsg << ": " << c.Why;
}
