#include "gis/storage/GisLayerSHP.h"
#include "gis/vector/GisGeosGeometry.h"
#include "gis/vector/GisShapeArc.h"
#include "gis/vector/GisShapePolygon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <utility>

// Polygons chained from edges on real data: every country whose rings share no vertex is cut into
// edges of 5 to 20 vertices, shuffled (fixed seed), every third edge reversed, and built again.

namespace {

using EdgeRing = std::vector<TGIS_Point3D>;

std::vector<EdgeRing> ringsOfCountry(const TGIS_Shape &shape)
{
  const TGIS_ShapeLockLevel stored(shape, gisLockProjection);
  std::vector<EdgeRing> rings;
  for (std::int32_t part = 0; part < shape.GetNumParts(); ++part) {
    EdgeRing ring;
    for (std::int32_t pos = 0; pos < shape.GetPartSize(part); ++pos)
      ring.push_back(shape.GetPoint3D(part, pos));
    rings.push_back(std::move(ring));
  }
  return rings;
}

// No vertex used twice, within a ring or across rings (the closing vertex aside), so that exact
// chaining has one way to go only.
bool verticesAreUnique(const std::vector<EdgeRing> &rings)
{
  std::set<std::pair<double, double>> seen;
  for (const EdgeRing &ring : rings) {
    if (ring.size() < 4)
      return false;
    for (std::size_t i = 0; i + 1 < ring.size(); ++i)
      if (!seen.emplace(ring[i].X, ring[i].Y).second)
        return false;
  }
  return true;
}

// Area and outline length as the engine measures them, whatever way the rings run.
struct EngineMeasures
{
  double area = 0;
  double length = 0;
};

EngineMeasures engineMeasures(const TGIS_Shape &shape)
{
  const TGIS_ShapeLockLevel stored(shape, gisLockProjection);
  const TGIS_GeosGeometry geometry = GisShapeToGeos(shape);
  EngineMeasures measures;
  if (geometry) {
    GEOSArea_r(GisGeosContext(), geometry.get(), &measures.area);
    GEOSLength_r(GisGeosContext(), geometry.get(), &measures.length);
  }
  return measures;
}

// The edges of every ring, each sharing its first vertex with the previous edge's last; with
// jitter, each edge end moves by up to that distance on its own.
std::vector<std::unique_ptr<TGIS_Shape>> cutIntoEdges(const std::vector<EdgeRing> &rings, std::mt19937 &random,
                                                      double jitter)
{
  std::uniform_int_distribution<int> length(5, 20);
  std::uniform_real_distribution<double> shift(-jitter / std::sqrt(2.0), jitter / std::sqrt(2.0));
  std::vector<std::unique_ptr<TGIS_Shape>> edges;
  for (const EdgeRing &ring : rings) {
    std::size_t start = 0;
    while (start + 1 < ring.size()) {
      const std::size_t end = std::min(ring.size() - 1, start + std::size_t(length(random)) - 1);
      auto edge = std::make_unique<TGIS_ShapeArc>(nullptr, TGIS_GeometryBlock{}, false, -1, nullptr, gisDimensionXY);
      edge->Lock(gisLockProjection);
      edge->AddPart();
      for (std::size_t i = start; i <= end; ++i) {
        TGIS_Point3D ptg = ring[i];
        if (jitter > 0 && (i == start || i == end)) {
          ptg.X += shift(random);
          ptg.Y += shift(random);
        }
        edge->AddPointUnconditional3D(ptg);
      }
      edge->Unlock();
      edges.push_back(std::move(edge));
      start = end;
    }
  }
  std::shuffle(edges.begin(), edges.end(), random);
  for (std::size_t i = 2; i < edges.size(); i += 3)
    edges[i] = edges[i]->Reverse();
  return edges;
}

} // namespace

TEST(PolygonFromEdgesNaturalEarth, CountriesAreBuiltAgainFromTheirEdges)
{
  TGIS_LayerSHP layer;
  layer.SetPath(QStringLiteral(CARTEVA_TEST_FIXTURES "/../../data/naturalearth/countries.shp"));
  layer.Open();
  std::mt19937 random(97);
  struct Run
  {
    const char *name;
    double tolerance;
    double jitter;
    double relativeArea;
  };
  const Run runs[] = {{"exact ends", 0, 0, 1e-9}, {"moved ends", 1e-6, 1e-7, 1e-6}};
  int built = 0;
  layer.CursorFirst(0, false, GisWholeWorldExtent(), QString(), nullptr, QString(), true);
  for (; !layer.CursorEof(0); layer.CursorNext(0)) {
    TGIS_Shape *country = layer.CursorShape(0);
    const std::vector<EdgeRing> rings = ringsOfCountry(*country);
    if (!verticesAreUnique(rings))
      continue;
    const QString name = country->GetField(QStringLiteral("NAME")).AsString();
    const EngineMeasures source = engineMeasures(*country);
    for (const Run &run : runs) {
      const auto edges = cutIntoEdges(rings, random, run.jitter);
      std::vector<TGIS_Shape *> list;
      for (const auto &edge : edges)
        list.push_back(edge.get());
      TGIS_ShapePolygon polygon;
      polygon.BuildFromEdges(list, run.tolerance);
      EXPECT_EQ(polygon.GetNumParts(), country->GetNumParts()) << name.toStdString() << ", " << run.name;
      // Moved ends shift the outline by up to the jitter: a country a few hundred jitters across
      // (Gibraltar) changes its area by more than the relative bound through that alone.
      const double allowed = source.area * run.relativeArea + source.length * run.jitter;
      EXPECT_NEAR(engineMeasures(polygon).area, source.area, allowed) << name.toStdString() << ", " << run.name;
    }
    ++built;
  }
  EXPECT_GT(built, 150) << "most countries qualify";
}
