/*
 * Joins loose edges into the rings of a polygon. Each edge is read into a chain of points; the
 * first unused chain opens a part, and EndSearch keeps picking the chain whose end continues it
 * until the ring closes or nothing fits. BuildFromEdges builds such a polygon apart, with repair,
 * and then copies its points into the shape itself.
 */
#include "gis/vector/GisPolygonFromEdges.h"

#include "gis/vector/GisShapePolygon.h"
#include "gis/vector/GisTopology.h"

#include <cmath>

namespace {

struct EdgeChain
{
  std::vector<TGIS_Point3D> points;
  // Set once the chain is used in a ring, or from the start when it has no points.
  bool taken = false;
};

std::vector<EdgeChain> readEdges(const std::vector<TGIS_Shape *> &edges)
{
  std::vector<EdgeChain> chains(edges.size());
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const TGIS_Shape *edge = edges[i];
    // Only the first part of an edge is read. Null and empty edges are marked as taken, so front()
    // and back() are never called on an empty chain.
    const std::int32_t size = edge && edge->GetNumParts() > 0 ? edge->GetPartSize(0) : 0;
    if (size <= 0) {
      chains[i].taken = true;
      continue;
    }
    const TGIS_ShapeLockLevel stored(*edge, gisLockProjection);
    chains[i].points.reserve(std::size_t(size));
    for (std::int32_t pos = 0; pos < size; ++pos)
      chains[i].points.push_back(edge->GetPoint3D(0, pos));
  }
  return chains;
}

bool finitePlace(const TGIS_Point3D &p)
{
  return std::isfinite(p.X) && std::isfinite(p.Y);
}

// The search for the edge end that continues a ring ending at last.
class EndSearch
{
public:
  EndSearch(const TGIS_Point3D &last, double tolerance) : last(last), tolerance(tolerance), best(tolerance) {}

  void test(const TGIS_Point3D &end, std::size_t edge, bool atLastVertex)
  {
    // With tolerance 0 an end must match exactly, and the last matching end tested wins.
    if (tolerance == 0) {
      if (finitePlace(end) && end.X == last.X && end.Y == last.Y)
        record(edge, atLastVertex);
      return;
    }
    const double dx = std::fabs(end.X - last.X);
    const double dy = std::fabs(end.Y - last.Y);
    // Written as a negation so that NaN coordinates, for which every comparison is false, are
    // refused as well.
    if (!(dx <= best && dy <= best))
      return;
    const double distance = std::sqrt(dx * dx + dy * dy);
    // With tolerance 1, a gap of 0.6 by 0.6 is 0.85 long and fits; 0.8 by 0.8 passes the box test
    // but is 1.13 long and does not. The strict comparison keeps the earlier of two equal ends and
    // refuses a gap equal to the tolerance.
    if (distance < best) {
      best = distance;
      record(edge, atLastVertex);
    }
  }

  bool found = false;
  std::size_t edge = 0;
  bool reversed = false;

private:
  void record(std::size_t index, bool atLastVertex)
  {
    found = true;
    edge = index;
    reversed = atLastVertex;
  }

  TGIS_Point3D last;
  double tolerance;
  double best;
};

// The first edge that is not null decides, even if it is empty; the dimensions of the others are
// not compared.
TGIS_DimensionType firstDimension(const std::vector<TGIS_Shape *> &edges)
{
  for (const TGIS_Shape *edge : edges)
    if (edge)
      return edge->Dimension();
  return gisDimensionXY;
}

} // namespace

std::unique_ptr<TGIS_ShapePolygon> GisPolygonFromEdges(const std::vector<TGIS_Shape *> *edges, bool repair,
                                                       double tolerance, TGIS_Shape *source,
                                                       const TGIS_GeometryBlock &block, TGIS_LayerVector *layer,
                                                       std::int32_t uid, bool mapped)
{
  if (!edges || edges->empty())
    return nullptr;
  bool anyEdge = false;
  for (const TGIS_Shape *edge : *edges)
    anyEdge = anyEdge || edge;
  if (!anyEdge)
    return nullptr;

  std::vector<EdgeChain> chains = readEdges(*edges);
  auto polygon = std::make_unique<TGIS_ShapePolygon>(source, block, mapped, uid, layer, firstDimension(*edges));
  polygon->Lock(gisLockProjection);
  TGIS_Point3D first{0, 0, 0, 0};
  TGIS_Point3D last{0, 0, 0, 0};
  const auto append = [&](EdgeChain &chain, bool reversed) {
    const std::size_t count = chain.points.size();
    for (std::size_t i = 0; i < count; ++i) {
      last = chain.points[reversed ? count - 1 - i : i];
      polygon->AddPoint3D(last);
    }
    chain.taken = true;
  };

  try {
    for (EdgeChain &opening : chains) {
      if (opening.taken)
        continue;
      polygon->AddPart();
      first = opening.points.front();
      append(opening, false);
      // Edges (0,0)-(10,0), (10,10)-(10,0) and (10,10)-(0,0) close one ring: the second is
      // appended reversed, the third forward. Each pass uses up a chain or breaks, so the loop
      // ends. Closing needs exact equality, whatever the tolerance.
      while (first.X != last.X || first.Y != last.Y) {
        EndSearch search(last, tolerance);
        for (std::size_t i = 0; i < chains.size(); ++i) {
          if (chains[i].taken)
            continue;
          search.test(chains[i].points.front(), i, false);
          search.test(chains[i].points.back(), i, true);
        }
        // The part stays open, and the remaining chains go on to open parts of their own.
        if (!search.found)
          break;
        append(chains[search.edge], search.reversed);
      }
    }
  } catch (...) {
    polygon->Unlock();
    throw;
  }
  polygon->Unlock();
  if (repair) {
    TGIS_Topology topology;
    // The joints duplicate ring ends within the tolerance: the repair merges them.
    topology.FixShape(polygon.get(), tolerance);
  }
  return polygon;
}

void TGIS_ShapePolygon::BuildFromEdges(const std::vector<TGIS_Shape *> &edges, double tolerance)
{
  // Built before Reset, so an exception while building leaves the present geometry alone. When
  // nothing can be built, the shape ends up empty.
  const std::unique_ptr<TGIS_ShapePolygon> built =
      GisPolygonFromEdges(&edges, true, tolerance, nullptr, TGIS_GeometryBlock{}, FLayer, -1, false);
  Reset();
  if (!built)
    return;
  // A lock already held by the caller is left in place; only a lock taken here is released, also
  // on an exception.
  const bool ownLock = lockMode == gisLockNone;
  if (ownLock)
    Lock(gisLockProjection);
  try {
    const TGIS_ShapeLockLevel stored(*this, gisLockProjection);
    const TGIS_ShapeLockLevel from(*built, gisLockProjection);
    for (std::int32_t part = 0; part < built->GetNumParts(); ++part) {
      AddPart();
      for (std::int32_t pos = 0; pos < built->GetPartSize(part); ++pos)
        AddPointUnconditional3D(built->GetPoint3D(part, pos));
    }
  } catch (...) {
    if (ownLock)
      Unlock();
    throw;
  }
  if (ownLock)
    Unlock();
}
