// Shapes of a layer in geographic degrees drawn in a projection valid over part of the globe: cut
// to where it is valid before they are projected, instead of pulled onto its edge.

#include "gis/cs/GisCsFactory.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "gis/vector/GisShapeValidityCut.h"

#include "tests/gis/vector/DrawingTestHost.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

using TRingForValidityCut = std::vector<TGIS_Point>;

TGIS_Shape *PolygonForValidityCut(TGIS_LayerVector &_layer, std::initializer_list<TRingForValidityCut> _rings)
{
  TGIS_Shape *shape = _layer.CreateShape(gisShapeTypePolygon);
  shape->Lock(gisLockInternal);
  for (const TRingForValidityCut &ring : _rings) {
    shape->AddPart();
    for (const TGIS_Point &point : ring)
      shape->AddPoint(point);
  }
  shape->Unlock();
  return shape;
}

TRingForValidityCut BoxForValidityCut(double _west, double _south, double _east, double _north)
{
  return {{_west, _south}, {_west, _north}, {_east, _north}, {_east, _south}, {_west, _south}};
}

// The longitudes of the stored points of a shape.
std::vector<double> LongitudesForValidityCut(const TGIS_Shape &_shape)
{
  const TGIS_ShapeLockLevel stored(_shape, gisLockProjection);
  std::vector<double> longitudes;
  for (std::int32_t part = 0; part < _shape.GetNumParts(); ++part)
    for (std::int32_t pos = 0; pos < _shape.GetPartSize(part); ++pos)
      longitudes.push_back(_shape.GetPoint(part, pos).X);
  return longitudes;
}

// A layer in WGS 84 on a viewer in EPSG 3035, valid from 159.99 degrees west to 179.99 east
// about its central meridian of 10 degrees east.
struct TValidityCutScene
{
  TValidityCutScene()
  {
    scene.layer->SetCSByEPSG(4326);
    scene.viewer.SetCS(TGIS_CSFactory::ByEPSG(3035));
  }
  TDrawSceneForDrawTests scene;
};

} // namespace

TEST(ShapeValidityCut, AShapeIsCutWhereTheProjectionEndsAndKeptWhereItIsValid)
{
  TValidityCutScene world;
  TGIS_LayerVector &layer = *world.scene.layer;
  std::unique_ptr<TGIS_Shape> cut;

  // Europe lies wholly where the projection is valid: drawn as it is.
  EXPECT_TRUE(GisCutShapeToProjectionValidity(*PolygonForValidityCut(layer, {BoxForValidityCut(0, 40, 20, 50)}),
                                              world.scene.viewer, cut));
  EXPECT_EQ(cut, nullptr);

  // A land reaching over the antimeridian, as Russia with Chukotka: its part east of 180 degrees
  // is cut at 159.99 degrees west, the rest kept.
  TGIS_Shape *russia = PolygonForValidityCut(
      layer, {BoxForValidityCut(150, 60, 180, 70), BoxForValidityCut(-180, 62, -150, 68)});
  ASSERT_TRUE(GisCutShapeToProjectionValidity(*russia, world.scene.viewer, cut));
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->GetNumParts(), 2);
  const std::vector<double> longitudes = LongitudesForValidityCut(*cut);
  for (const double longitude : longitudes)
    EXPECT_TRUE((longitude >= 150 && longitude <= 180) || (longitude >= -159.991 && longitude <= -150)) << longitude;
  EXPECT_NE(std::find_if(longitudes.begin(), longitudes.end(), [](double x) { return x < -159.9 && x > -160.1; }),
            longitudes.end())
      << "the cut runs along the edge";

  // Lying wholly beyond the edge, nothing is drawn (not a sliver along the edge).
  EXPECT_FALSE(GisCutShapeToProjectionValidity(*PolygonForValidityCut(layer, {BoxForValidityCut(-178, 60, -165, 70)}),
                                               world.scene.viewer, cut));
}

TEST(ShapeValidityCut, NoCutWhereTheSystemsAgreeOrTheProjectionIsValidEverywhere)
{
  for (const int epsg : {4326, 3857}) {
    TValidityCutScene world;
    world.scene.viewer.SetCS(TGIS_CSFactory::ByEPSG(epsg));
    std::unique_ptr<TGIS_Shape> cut;
    TGIS_Shape *shape = PolygonForValidityCut(*world.scene.layer, {BoxForValidityCut(-178, 60, -165, 70)});
    EXPECT_TRUE(GisCutShapeToProjectionValidity(*shape, world.scene.viewer, cut)) << epsg;
    EXPECT_EQ(cut, nullptr) << epsg;
  }
}
