/*
 * Checks how shapes turn into other kinds, how they are tested against a box, and that coordinates
 * without a value raise no exception. Sources are built from nested lists of points, one list for
 * each part, and results are read back into the same form, so that part borders and closing points
 * are compared too.
 */
#include "gis/core/GisPointsAndExtents.h"
#include "gis/vector/GisShapeArc.h"
#include "gis/vector/GisShapeMultiPoint.h"
#include "gis/vector/GisShapePoint.h"
#include "gis/vector/GisShapePolygon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using ConversionParts = std::vector<std::vector<TGIS_Point>>;

// Reads the points as they are stored, so a ring's closing point appears as an extra last entry.
ConversionParts conversionPartsOf(const TGIS_Shape &shape)
{
  ConversionParts parts;
  for (std::int32_t part = 0; part < shape.GetNumParts(); ++part) {
    parts.emplace_back();
    for (std::int32_t i = 0; i < shape.GetPartSize(part); ++i)
      parts.back().push_back(shape.GetPoint(part, i));
  }
  return parts;
}

// Sizes are compared before points at both levels, which keeps the indexing of b within its bounds
// and makes a missing or extra closing point a difference.
bool sameConversionParts(const ConversionParts &a, const ConversionParts &b)
{
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].size() != b[i].size())
      return false;
    for (std::size_t j = 0; j < a[i].size(); ++j)
      if (!GisIsSamePoint(a[i][j], b[i][j]))
        return false;
  }
  return true;
}

// Rings are given without repeating the first point; the polygon adds it, which is why three
// corners read back as four points in the first conversion below.
template <class Kind>
std::unique_ptr<Kind> conversionSource(const ConversionParts &parts)
{
  auto shape = std::make_unique<Kind>();
  for (const auto &part : parts) {
    shape->AddPart();
    for (const TGIS_Point &p : part)
      shape->AddPoint(p);
  }
  return shape;
}

} // namespace

TEST(ShapeConversion, AsKindsCopyTheGeometryByTheTargetsRules)
{
  const auto polygon = conversionSource<TGIS_ShapePolygon>({{{0, 0}, {4, 0}, {4, 3}}});
  const auto arc = conversionSource<TGIS_ShapeArc>({{{0, 0}, {4, 0}, {4, 3}}, {{9, 9}, {9, 8}}});
  const auto multiPoint = conversionSource<TGIS_ShapeMultiPoint>({{{1, 1}, {2, 2}, {3, 5}}});

  // A polygon's ring becomes an arc part as stored, closing point included.
  const auto polygonAsArc = polygon->AsArc();
  EXPECT_EQ(polygonAsArc->ShapeType(), gisShapeTypeArc);
  EXPECT_TRUE(sameConversionParts(conversionPartsOf(*polygonAsArc), {{{0, 0}, {4, 0}, {4, 3}, {0, 0}}}));
  // An open arc part becomes a ring closed when the copy is unlocked.
  EXPECT_TRUE(sameConversionParts(conversionPartsOf(*arc->AsPolygon()),
                                  {{{0, 0}, {4, 0}, {4, 3}, {0, 0}}, {{9, 9}, {9, 8}, {9, 9}}}));
  // Every point of every part goes into the one part of a multipoint.
  EXPECT_TRUE(sameConversionParts(conversionPartsOf(*arc->AsMultiPoint()),
                                  {{{0, 0}, {4, 0}, {4, 3}, {9, 9}, {9, 8}}}));
  // A point keeps the last point it is given.
  const auto multiPointAsPoint = multiPoint->AsPoint();
  EXPECT_EQ(multiPointAsPoint->ShapeType(), gisShapeTypePoint);
  EXPECT_TRUE(sameConversionParts(conversionPartsOf(*multiPointAsPoint), {{{3, 5}}}));
  // An empty shape converts to an empty one.
  EXPECT_TRUE(TGIS_ShapeArc().AsPolygon()->IsEmpty());
}

TEST(ShapeConversion, ExtentTestsByInsideType)
{
  // Spans 0 to 10 both ways, so its centroid is (5, 5): inside the box from 4 to 6 and outside the
  // one from 0 to 4.
  const auto square = conversionSource<TGIS_ShapePolygon>({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
  const auto crossing = conversionSource<TGIS_ShapeArc>({{{-5, 5}, {15, 5}}});
  // Every point of this line has X + Y = 7, while the nearest corner of the box it is tested with,
  // (5, 5), has 10. The two bounding boxes overlap, so a test on extents alone would wrongly
  // report a hit.
  const auto diagonal = conversionSource<TGIS_ShapeArc>({{{-5, 12}, {12, -5}}});
  struct Case
  {
    const char *name;
    // Borrowed from the owners above, which outlive the table.
    const TGIS_Shape *shape;
    TGIS_Extent extent;
    TGIS_InsideType itype;
    bool inside;
  };
  const Case cases[] = {
      {"box equal to the extent", square.get(), {0, 0, 10, 10}, gisInsideTypeFull, true},
      {"box larger than the extent", square.get(), {1, 0, 10, 10}, gisInsideTypeFull, false},
      {"touching along an edge", square.get(), {10, 0, 20, 10}, gisInsideTypePartial, false},
      {"overlapping corner", square.get(), {8, 8, 20, 20}, gisInsideTypePartial, true},
      {"extent inside, no vertex in it", square.get(), {4, 4, 6, 6}, gisInsideTypePartial, true},
      {"line crossing without a vertex inside", crossing.get(), {0, 0, 10, 10}, gisInsideTypePartial, true},
      {"line passing a corner outside", diagonal.get(), {5, 5, 10, 10}, gisInsideTypePartial, false},
      {"centroid inside", square.get(), {4, 4, 6, 6}, gisInsideTypeCentroid, true},
      {"centroid outside", square.get(), {0, 0, 4, 4}, gisInsideTypeCentroid, false},
  };
  // The full test accepts shared borders, but the partial one needs more than a common edge.
  for (const Case &c : cases)
    EXPECT_EQ(c.shape->IsInsideExtent(c.extent, c.itype), c.inside) << c.name;
}

TEST(ShapeConversion, NoEngineFailureLeavesAShapeMethod)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Two vertices have a coordinate that is not a number, which leaves no valid ring. Only the
  // absence of an exception is checked, not the answers given for such a shape.
  const auto broken = conversionSource<TGIS_ShapePolygon>({{{0, 0}, {nan, 1}, {1, nan}, {1, 1}}});
  const auto line = conversionSource<TGIS_ShapeArc>({{{0, 0}, {1, 1}}});
  EXPECT_NO_THROW(line->IsInsidePolygon(broken.get(), gisInsideTypeFull));
  EXPECT_NO_THROW(line->IsInsidePolygon(broken.get(), gisInsideTypePartial));
  EXPECT_NO_THROW(broken->IsInsideExtent(TGIS_Extent{0.5, 0.5, 2, 2}, gisInsideTypePartial));
}
