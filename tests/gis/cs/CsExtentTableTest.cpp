#include "gis/cs/GisCsFactory.h"
#include "gis/cs/GisCsValidArea.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Extents converted between WGS 84 degrees (EPSG 4326) and projected systems of several kinds, each
// with the extent the conversion gave when it converted every densified or ray sample one by one.
// They guard the shortcuts the conversion takes (samples converted together, sharing what their
// latitude or northing has in common; axes converted apart where a system keeps them apart): the
// extents must stay the same to 1e-9 of their size.
enum TExtentDirection { FromDegrees, ToDegrees };

struct TExtentCase
{
  int32_t EPSG;
  TExtentDirection Direction;
  TGIS_Extent Given;
  TGIS_Extent Expected;
  int32_t Error; // 0, or GIS_CS_ERROR_EXTENT where nothing converted
};

// clang-format off
const TExtentCase ExtentCases[] = {
#include "tests/gis/cs/CsExtentTableData.inc"
};
// clang-format on

double Magnitude(const TGIS_Extent &_extent)
{
  return std::max({std::fabs(_extent.XMin), std::fabs(_extent.YMin), std::fabs(_extent.XMax), std::fabs(_extent.YMax),
                   1.0});
}

TGIS_Extent Converted(const TExtentCase &_case, int32_t &_error)
{
  TGIS_CSCoordinateSystem *projected = TGIS_CSFactory::ByEPSG(_case.EPSG);
  TGIS_CSCoordinateSystem *wgs = TGIS_CSFactory::ByEPSG(4326);
  if (_case.Direction == FromDegrees) {
    const TGIS_Extent result = projected->ExtentFromCS(wgs, _case.Given);
    _error = projected->Error();
    return result;
  }
  const TGIS_Extent result = projected->ExtentToCS(wgs, _case.Given);
  _error = projected->Error();
  return result;
}

void ExpectAsTabled(const TExtentCase &_case)
{
  ASSERT_NE(TGIS_CSFactory::ByEPSG(_case.EPSG), nullptr) << _case.EPSG;
  int32_t error = 0;
  const TGIS_Extent actual = Converted(_case, error);
  const std::string where = std::to_string(_case.EPSG) + (_case.Direction == FromDegrees ? " from " : " to ") +
                            std::to_string(_case.Given.XMin) + " " + std::to_string(_case.Given.YMin) + " " +
                            std::to_string(_case.Given.XMax) + " " + std::to_string(_case.Given.YMax);
  EXPECT_EQ(error, _case.Error) << where;
  const double tolerance = 1e-9 * Magnitude(_case.Expected);
  EXPECT_NEAR(actual.XMin, _case.Expected.XMin, tolerance) << where;
  EXPECT_NEAR(actual.YMin, _case.Expected.YMin, tolerance) << where;
  EXPECT_NEAR(actual.XMax, _case.Expected.XMax, tolerance) << where;
  EXPECT_NEAR(actual.YMax, _case.Expected.YMax, tolerance) << where;
}

TEST(CsExtentTable, ExtentsStayAsTheSampleBySampleConversionGaveThem)
{
  for (const TExtentCase &c : ExtentCases)
    ExpectAsTabled(c);
}

// A system keeps what it worked out for the last extent it searched by rays: the same extent again
// right after, or after another, converts as it did the first time, and so does its error.
TEST(CsExtentTable, ExtentsStayTheSameConvertedAgainInAnyOrder)
{
  const std::size_t count = std::size(ExtentCases);
  for (std::size_t i = count; i-- > 0;) {
    ExpectAsTabled(ExtentCases[i]);
    ExpectAsTabled(ExtentCases[i]);
    ExpectAsTabled(ExtentCases[(i + 1) % count]);
    ExpectAsTabled(ExtentCases[i]);
  }
}

} // namespace
