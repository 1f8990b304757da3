/*
 * Table-driven check of RestrictExtent: each row gives an extent, an optional clip and a
 * coordinate system code, which is turned into a system before the call, and the result is
 * compared with the expected extent.
 */
#include "ui/projectwindow/voxExtentRestriction.h"

#include "gis/cs/GisCsFactory.h"
#include "gis/cs/GisCsUnknown.h"

#include <gtest/gtest.h>

namespace {

struct RestrictExtentCase
{
  const char *Name;
  TGIS_Extent Extent;
  TGIS_Extent Clip;
  bool UseClip;
  int EPSG;  // -1: no system at all
  TGIS_Extent Expected;
};

// Code 0 selects the unknown system object, so a null system and an unknown one can be tested
// apart.
TGIS_CSCoordinateSystem *RestrictExtentCS(int epsg)
{
  if (epsg < 0)
    return nullptr;
  return epsg == 0 ? GisCSUnknownCoordinateSystemInstance() : TGIS_CSFactory::ByEPSG(epsg);
}

} // namespace

TEST(RestrictExtent, ClipsToBoundsAndValidity)
{
  // In the row with both limits, the clip raises the minimums to 150 and 5, while the system's
  // validity cuts XMax from 200 to 180.
  const RestrictExtentCase cases[] = {
      {"overlapping clip", {0, 0, 10, 10}, {5, 5, 20, 20}, true, 0, {5, 5, 10, 10}},
      {"disjoint clip", {0, 0, 10, 10}, {20, 20, 30, 30}, true, 0, GisNoExtent()},
      {"clip not used", {0, 0, 10, 10}, {20, 20, 30, 30}, false, -1, {0, 0, 10, 10}},
      {"empty extent stays as given", {0, 0, 0, 0}, {-5, -5, 5, 5}, true, 4326, {0, 0, 0, 0}},
      {"validity of a geographic system", {100, 0, 200, 10}, {}, false, 4326, {100, 0, 180, 10}},
      {"unknown system has no validity", {100, 0, 200, 10}, {}, false, 0, {100, 0, 200, 10}},
      {"clip and validity together", {100, 0, 200, 10}, {150, 5, 300, 300}, true, 4326, {150, 5, 180, 10}},
      {"touching clip leaves a line, which is empty", {0, 0, 10, 10}, {10, 0, 20, 10}, true, -1, GisNoExtent()},
  };
  for (const RestrictExtentCase &c : cases) {
    // Starts from a box that no row lists as expected, so a call that leaves the result unwritten
    // does not pass by chance.
    TGIS_Extent result{7, 7, 7, 7};
    RestrictExtent(c.Extent, c.Clip, c.UseClip, RestrictExtentCS(c.EPSG), result);
    EXPECT_TRUE(GisIsSameExtent(result, c.Expected))
        << c.Name << ": " << result.XMin << " " << result.YMin << " " << result.XMax << " " << result.YMax;
  }
}
