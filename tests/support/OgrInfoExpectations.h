#pragma once

#include "gis/vector/GisShape.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"
#include "tests/support/OgrInfoFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// What `ogrinfo -al` shows of the shapes and values a test wrote into a shapefile (OgrInfoFixture.h).

// The coordinate tuples GDAL shows for a shape's parts: x y for XY, x y m for XYM, x y z for XYZ
// (whose records carry an M section of "no data", which GDAL reads as no measures), x y z m for XYZM.
inline std::vector<std::vector<std::vector<double>>> OgrInfoPartsOfShape(const TGIS_Shape &shape)
{
  std::vector<std::vector<std::vector<double>>> parts;
  for (std::int32_t part = 0; part < shape.GetNumParts(); ++part) {
    std::vector<std::vector<double>> points;
    for (std::int32_t pos = 0; pos < shape.GetPartSize(part); ++pos) {
      const TGIS_Point3D ptg = shape.GetPoint3D(part, pos);
      if (GisDimensionHasZ(shape.Dimension()) && GisDimensionHasM(shape.Dimension()))
        points.push_back({ptg.X, ptg.Y, ptg.Z, ptg.M});
      else if (GisDimensionHasZ(shape.Dimension()))
        points.push_back({ptg.X, ptg.Y, ptg.Z});
      else if (GisDimensionHasM(shape.Dimension()))
        points.push_back({ptg.X, ptg.Y, ptg.M});
      else
        points.push_back({ptg.X, ptg.Y});
    }
    parts.push_back(points);
  }
  return parts;
}

// Expects GDAL's text of one value to show the value written.
inline void ExpectOgrInfoValue(const QString &text, const Variant &expected, const std::string &where)
{
  if (expected.IsNull() || expected.IsEmpty()) {
    EXPECT_EQ(text, QStringLiteral("(null)")) << where;
  } else if (expected.VarType() == varBoolean) {
    // GDAL shows the letters of a Boolean column as a text.
    EXPECT_EQ(text, expected.AsBoolean() ? QStringLiteral("Y") : QStringLiteral("N")) << where;
  } else if (expected.VarType() == varDate) {
    int year = 0, month = 0, day = 0;
    DecodeDate(expected.AsDateTime(), year, month, day);
    EXPECT_EQ(text, QStringLiteral("%1/%2/%3")
                        .arg(year, 4, 10, QLatin1Char('0'))
                        .arg(month, 2, 10, QLatin1Char('0'))
                        .arg(day, 2, 10, QLatin1Char('0')))
        << where;
  } else if (expected.IsText()) {
    EXPECT_EQ(text, expected.AsString()) << where;
  } else {
    EXPECT_NEAR(text.toDouble(), expected.AsDouble(), 0.0005) << where;
  }
}
