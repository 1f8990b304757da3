/*
 * Implements area shapes whose parts are rings, with the sums over their vertices, the spatial
 * tests and the clipping. All added points pass through one rule that keeps the last ring closed
 * while the shape is unlocked. Area and centroid add signed terms over all rings, so a hole wound
 * against its outer ring is subtracted. Coordinates read below gisLockProjection are projected
 * ones, so methods that need the stored values raise the lock level for a scope. Lengths,
 * distances and most containment tests are passed to shared helpers.
 */
#include "gis/vector/GisShapePolygon.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisRawBytes.h"
#include "gis/cs/GisCsGeographic.h"
#include "gis/cs/GisCsProjected.h"
#include "gis/cs/GisCsProjectedList.h"
#include "gis/vector/GisShapeVar.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisLayerVectorRoutines.h"
#include "gis/vector/GisSegmentClipper.h"
#include "gis/vector/GisShapeChains.h"
#include "gis/vector/GisShapePolygonClip.h"
#include "gis/vector/GisTopology.h"

#include <cmath>
#include <vector>

TGIS_ShapePolygon::TGIS_ShapePolygon() : TGIS_ShapePolygon(gisDimensionXY) {}

TGIS_ShapePolygon::TGIS_ShapePolygon(TGIS_DimensionType dim) : TGIS_Shape(gisShapeTypePolygon, dim)
{
  Recreate(nullptr, TGIS_GeometryBlock{}, false, -1, nullptr, dim);
}

TGIS_ShapePolygon::TGIS_ShapePolygon(TGIS_Shape *source, const TGIS_GeometryBlock &block, bool mapped,
                                     std::int32_t uid, TGIS_LayerVector *layer)
  : TGIS_ShapePolygon(source, block, mapped, uid, layer, source ? source->Dimension() : gisDimensionXY)
{
}

TGIS_ShapePolygon::TGIS_ShapePolygon(TGIS_Shape *source, const TGIS_GeometryBlock &block, bool mapped,
                                     std::int32_t uid, TGIS_LayerVector *layer, TGIS_DimensionType dim)
  : TGIS_Shape(gisShapeTypePolygon, dim)
{
  Recreate(source, block, mapped, uid, layer, dim);
}

// Does not call Recreate as the other constructors do, so setting up the geometry is left to
// whoever builds on this one.
TGIS_ShapePolygon::TGIS_ShapePolygon(TGIS_ShapeType kind, TGIS_DimensionType dim) : TGIS_Shape(kind, dim) {}

namespace {

// The twice-signed area term of a pair, taken relative to an origin.
inline double shoelaceTerm(const TGIS_Point &previous, const TGIS_Point &current, const TGIS_Point &origin)
{
  return (current.Y - origin.Y) * (previous.X - origin.X) - (previous.Y - origin.Y) * (current.X - origin.X);
}

} // namespace

// Both clip methods share this body. The copy keeps uid and layer, and it has this shape's
// dimension in the 3D form but plain XY in the 2D form.
template <bool With3D, class ClipBox>
std::unique_ptr<TGIS_Shape> TGIS_ShapePolygon::clipped(const ClipBox &extent, bool internal) const
{
  auto copy = std::make_unique<TGIS_ShapePolygon>(nullptr, TGIS_GeometryBlock{}, false, FUid, FLayer,
                                                  With3D ? FDimension : gisDimensionXY);
  PrepareClipCopy(*copy, internal);
  return clipRingsInto<With3D>(std::move(copy), extent, false, [](std::int32_t) {});
}

std::unique_ptr<TGIS_Shape> TGIS_ShapePolygon::ClipToExtent(const TGIS_Extent &extent, bool internal) const
{
  return clipped<false>(extent, internal);
}

std::unique_ptr<TGIS_Shape> TGIS_ShapePolygon::ClipToExtent3D(const TGIS_Extent3D &extent, bool internal) const
{
  return clipped<true>(extent, internal);
}

std::unique_ptr<TGIS_Shape> TGIS_ShapePolygon::CreateCopy()
{
  auto copy = std::make_unique<TGIS_ShapePolygon>(this, TGIS_GeometryBlock{}, false, FUid, nullptr, FDimension);
  copy->Unmap();
  return copy;
}

// Adds a point to the last ring. Unlocked, the ring is closed again after each add: A gives A A, B
// gives A B A, C gives A B C A, and adding A once more leaves A B C A. The unconditional form
// keeps that repeated point and gives A B C A A. Under a lock points are appended and no closing
// point is written here.
template <bool With3D>
void TGIS_ShapePolygon::addPointRule(const TGIS_Point3D &ptg, bool unconditional)
{
  Unmap();
  FIsFixed = false;
  TGIS_Point3D stored = ptg;
  // The caller's coordinates become stored ones once, here; the puts below and the comparison with
  // the first vertex rely on that.
  if (lockMode < gisLockProjection && FLayer) {
    if constexpr (With3D) {
      FLayer->Unproject3D_Ref(stored);
    } else {
      TGIS_Point flat = GisPoint3DTo2D(stored);
      FLayer->Unproject_Ref(flat);
      stored = GisPointTo3D(flat);
    }
  }
  const auto put = [this](std::int32_t part, std::int32_t pos, const TGIS_Point3D &value) {
    if constexpr (With3D)
      PutPoint3D(part, pos, value);
    else
      PutPoint(part, pos, GisPoint3DTo2D(value));
  };
  try {
    // The first point of a shape without parts opens one, so callers need not call AddPart before
    // it.
    if (GetNumParts() == 0)
      AddPart();
    const std::int32_t part = GetNumParts() - 1;
    const std::int32_t size = GetPartSize(part);
    const bool locked = lockMode != gisLockNone;
    if (size == 0) {
      // Position -1 appends. The second put below closes the one-point ring, which gives the next
      // unlocked add a closing point to remove.
      put(part, -1, stored);
      if (!locked)
        put(part, -1, stored);
    } else {
      TGIS_Point3D first{0, 0, 0, 0};
      {
        // The first vertex must be read as stored: a projected value would never match the new
        // point properly and would be written back as if it were stored. The scope ends before the
        // next put, so the old lock level applies again.
        TGIS_ShapeLockLevel storedCoordinates(*this, gisLockProjection);
        first = GetPoint3D(part, 0);
      }
      if (unconditional && locked) {
        put(part, -1, stored);
      } else {
        // Removes the closing point. Under a lock this happens only while nothing has been
        // modified yet, because later points are no longer followed by a closing one.
        if (!locked || !lockModified)
          DeletePoint(part, size - 1);
        put(part, -1, stored);
        // A 3D ring closes only when Z agrees too: a start at 0,0,5 and a new point at 0,0,7 still
        // get a closing point. M is not compared.
        const bool same = stored.X == first.X && stored.Y == first.Y && (!With3D || stored.Z == first.Z);
        if (!locked && (unconditional || !same))
          put(part, -1, first);
      }
    }
  } catch (...) {
    // The closing point may already be gone when a put fails, so the change is recorded on this
    // path too.
    SetModified(true);
    throw;
  }
  SetModified(true);
}

void TGIS_ShapePolygon::AddPoint(const TGIS_Point &ptg)
{
  if (FShape3D)
    addPointRule<true>(TGIS_Point3D{ptg.X, ptg.Y, 0, 0}, false);
  else
    addPointRule<false>(GisPointTo3D(ptg), false);
}

// The shape's dimension decides, not the method called: a flat shape drops Z and M, and a 3D shape
// given a flat point through AddPoint stores 0 for both.
void TGIS_ShapePolygon::AddPoint3D(const TGIS_Point3D &ptg)
{
  if (FShape3D)
    addPointRule<true>(ptg, false);
  else
    addPointRule<false>(ptg, false);
}

void TGIS_ShapePolygon::AddPointUnconditional(const TGIS_Point &ptg)
{
  if (FShape3D)
    addPointRule<true>(TGIS_Point3D{ptg.X, ptg.Y, 0, 0}, true);
  else
    addPointRule<false>(GisPointTo3D(ptg), true);
}

void TGIS_ShapePolygon::AddPointUnconditional3D(const TGIS_Point3D &ptg)
{
  if (FShape3D)
    addPointRule<true>(ptg, true);
  else
    addPointRule<false>(ptg, true);
}

double TGIS_ShapePolygon::Distance2Part(const TGIS_Point &ptg, double prec, std::int32_t part, TGIS_Point &proj) const
{
  proj = ptg;
  if (FIsEmpty || part < 0 || part >= GetNumParts())
    return 1.7e308;
  const bool inside = prec >= 0 && GisPointInPolygonPart(ptg, this, part);
  double best = inside ? std::fabs(prec) : 1.7e308;
  TGIS_Point nearest = ptg;
  const double distance = GisChainDistance(*this, ptg, part, nearest);
  if (distance < best) {
    best = distance;
    proj = nearest;
  }
  return inside ? best * 0.95 : best;
}

double TGIS_ShapePolygon::Distance2PartCS(const TGIS_Point &ptg, double, std::int32_t part, TGIS_Point &proj) const
{
  return GisChainDistanceCS(*this, ptg, part, proj, true);
}

// Weights each vertex pair by its signed area, relative to the first point to limit rounding. Each
// ring starts from its last vertex, so an open ring is closed by the sum and the repeated point of
// a closed one adds 0. A 4 by 3 rectangle at 0,0 gives area 12, cx 24 and cy 18, hence 2,1.5.
TGIS_Point TGIS_ShapePolygon::Centroid() const
{
  if (FIsEmpty)
    return TGIS_Point{0, 0};
  const TGIS_Point origin = GetFirstPoint();
  double area = 0;
  double cx = 0;
  double cy = 0;
  const std::int32_t parts = GetNumParts();
  for (std::int32_t part = 0; part < parts; ++part) {
    const std::int32_t size = GetPartSize(part);
    if (size == 0)
      continue;
    TGIS_Point previous = GisPointSubtract(GetPoint(part, size - 1), origin);
    for (std::int32_t i = 0; i < size; ++i) {
      const TGIS_Point current = GisPointSubtract(GetPoint(part, i), origin);
      const double a = current.Y * previous.X - previous.Y * current.X;
      area += a / 2;
      cx += (previous.X + current.X) * a / 6;
      cy += (previous.Y + current.Y) * a / 6;
      previous = current;
    }
  }
  if (area != 0)
    return TGIS_Point{cx / area + origin.X, cy / area + origin.Y};
  // Collapsed rings, or rings that cancel out, have no area to divide by, so the middle of the
  // extent is used. It is in stored coordinates and needs projecting, unlike the vertices, which
  // GetPoint has already converted.
  TGIS_Point centre = GisExtentCenter(Extent());
  if (FLayer && lockMode < gisLockProjection)
    FLayer->Project_Ref(centre);
  return centre;
}

namespace {

// How far a point sits from the nearer of two opposite sides: 0 on the low side, 1.7e308 on the
// high one, else the ratio of the larger distance to the smaller; low tells which side is nearer.
double sideRatio(double toLow, double toHigh, bool &low)
{
  low = toLow <= toHigh;
  // The zero cases come first because the ratio would divide by them. A box without width has both
  // distances at 0 and counts as low. Distances of 2 and 8 give 4 with low set.
  if (toLow == 0) {
    low = true;
    return 0;
  }
  if (toHigh == 0) {
    low = false;
    return 1.7e308;
  }
  return std::max(toLow, toHigh) / std::min(toLow, toHigh);
}

} // namespace

// Returns the centroid when it lies in the polygon. Otherwise, as with a C shape or a hole, it
// keeps clipping to the part beside the centroid and tries the centroid of what is left. If that
// leads nowhere, the first vertex is the answer.
TGIS_Point TGIS_ShapePolygon::PointOnShape() const
{
  if (FIsEmpty)
    return Centroid();
  const bool convertBack = lockMode == gisLockNone;
  TGIS_Point answer{0, 0};
  {
    std::unique_ptr<TGIS_ShapeLockLevel> stored;
    // The windows below are built from Extent, which is in stored coordinates, so the centroid
    // must be in them as well. A shape that is already locked keeps its mode, and its answer is
    // not converted at the end.
    if (convertBack)
      stored = std::make_unique<TGIS_ShapeLockLevel>(*this, gisLockInternal);
    TGIS_Point c = Centroid();
    if (GisIsPointInPolygon(c, this)) {
      answer = c;
    } else {
      const TGIS_Shape *working = this;
      std::unique_ptr<TGIS_Shape> workingCopy;
      // NaN equals nothing, so on the first pass the comparison with the previous ratios has no
      // effect and the larger ratio decides.
      double previousRx = std::nan("");
      double previousRy = std::nan("");
      bool found = false;
      // Each pass halves the working window; a hundred passes reach far below any coordinate's
      // resolution, so the bound only guards against a window that stops shrinking.
      for (int pass = 0; pass < 100 && !found; ++pass) {
        const TGIS_Extent box = working->Extent();
        bool left = true;
        bool bottom = true;
        const double rx = sideRatio(std::fabs(c.X - box.XMin), std::fabs(box.XMax - c.X), left);
        const double ry = sideRatio(std::fabs(c.Y - box.YMin), std::fabs(box.YMax - c.Y), bottom);
        // Cuts along the axis where the centroid is most off centre. In a box from 0 to 10 both
        // ways with the centroid at 2,4, rx is 4 and ry is 1.5, so the window becomes X 0 to 2. If
        // rx did not change since the last pass but ry did, the cut goes to Y, so that X is not
        // cut again without progress.
        const bool cutInX = rx > ry && (ry == previousRy || rx != previousRx);
        previousRx = rx;
        previousRy = ry;
        TGIS_Extent window = box;
        if (cutInX) {
          window.XMin = left ? box.XMin : c.X;
          window.XMax = left ? c.X : box.XMax;
        } else {
          window.YMin = bottom ? box.YMin : c.Y;
          window.YMax = bottom ? c.Y : box.YMax;
        }
        std::unique_ptr<TGIS_Shape> next = working->ClipToExtent(window, true);
        // An empty clip ends the search with c still at the last centroid, which is then tested
        // against the whole polygon.
        if (!next)
          break;
        workingCopy = std::move(next);
        working = workingCopy.get();
        c = working->Centroid();
        found = GisIsPointInPolygon(c, working);
      }
      answer = found || GisIsPointInPolygon(c, this) ? c : GetFirstPoint();
    }
  }
  if (convertBack && FLayer)
    answer = FLayer->Project(answer);
  return answer;
}

// The terms are signed and the absolute value is taken only of the total, so the direction of the
// whole shape does not matter but that of a hole against its outer ring does. An edge with an
// unconverted end adds nothing, and the first converted vertex serves as origin for all rings.
double TGIS_ShapePolygon::Area() const
{
  if (FIsEmpty)
    return 0;
  bool haveOrigin = false;
  TGIS_Point origin{0, 0};
  double twice = 0;
  const std::int32_t parts = GetNumParts();
  for (std::int32_t part = 0; part < parts; ++part) {
    const std::int32_t size = GetPartSize(part);
    if (size == 0)
      continue;
    TGIS_Point previous = GetPoint(part, size - 1);
    for (std::int32_t i = 0; i < size; ++i) {
      const TGIS_Point current = GetPoint(part, i);
      if (!GisIsUnconverted(current.X, current.Y)) {
        if (!haveOrigin) {
          origin = current;
          haveOrigin = true;
        }
        if (!GisIsUnconverted(previous.X, previous.Y))
          twice += shoelaceTerm(previous, current, origin);
      }
      previous = current;
    }
  }
  return std::fabs(twice / 2);
}

// Measures the area in a cylindrical equal-area projection built on the layer's own geographic
// system, because the layer's projection may distort areas. Returns -1 when there is no layer, no
// geographic base, no such projection or an empty shape.
double TGIS_ShapePolygon::AreaCS() const
{
  TGIS_CSCoordinateSystem *cs = FLayer ? FLayer->CS() : nullptr;
  TGIS_CSGeographicCoordinateSystem *geographic = nullptr;
  if (auto *projected = dynamic_cast<TGIS_CSProjectedCoordinateSystem *>(cs))
    geographic = projected->Geocs();
  else
    geographic = dynamic_cast<TGIS_CSGeographicCoordinateSystem *>(cs);
  if (!geographic)
    return -1;
  TGIS_CSProjectedCoordinateSystemList *catalogue = GisCSProjectedCoordinateSystemListInstance();
  constexpr std::int32_t cylindricalEqualArea = 810012;
  constexpr std::int32_t metre = 9001;
  TGIS_CSProjectedCoordinateSystem *equalArea =
      catalogue->Prepare(-1, QStringLiteral("Cylindrical_Equal_Area_on_") + geographic->WKT(), geographic->EPSG(),
                         metre, cylindricalEqualArea,
                         TGIS_CSProjectedCoordinateSystemList::DefaultParams(cylindricalEqualArea));
  if (!equalArea || FIsEmpty)
    return -1;

  // FromCS expects coordinates in the layer's system, so the vertices must be read as stored.
  TGIS_ShapeLockLevel storedCoordinates(*this, gisLockProjection);
  bool haveOrigin = false;
  TGIS_Point origin{0, 0};
  double twice = 0;
  const std::int32_t parts = GetNumParts();
  for (std::int32_t part = 0; part < parts; ++part) {
    const std::int32_t size = GetPartSize(part);
    if (size == 0)
      continue;
    TGIS_Point previous = equalArea->FromCS(cs, GetPoint(part, size - 1));
    for (std::int32_t i = 0; i < size; ++i) {
      const TGIS_Point current = equalArea->FromCS(cs, GetPoint(part, i));
      // The absolute values also catch a marker of failure with a negative sign. Error must be
      // read before the next conversion, since it belongs to the latest one.
      const bool usable = !GisIsUnconverted(std::fabs(current.X), std::fabs(current.Y)) && equalArea->Error() == 0;
      if (usable) {
        if (!haveOrigin) {
          origin = current;
          haveOrigin = true;
        }
        if (!GisIsUnconverted(std::fabs(previous.X), std::fabs(previous.Y)))
          twice += shoelaceTerm(previous, current, origin);
        previous = current;
      } else {
        // Marks the failed vertex so that the next pair is skipped too; keeping the older vertex
        // would draw an edge the ring does not have.
        previous = TGIS_Point{1.7e308, 1.7e308};
      }
    }
  }
  // Without a single converted point there is nothing measured, which is not an area of 0.
  return haveOrigin ? std::fabs(twice / 2) : -1;
}

double TGIS_ShapePolygon::Length() const { return GisChainLength(*this, -1, true); }

double TGIS_ShapePolygon::LengthCS() const
{
  return FLayer ? GisChainLengthCS(*this, -1, false) : -1;
}

// An unknown part has length 0 here, while the CS version uses -1 for what it cannot measure.
double TGIS_ShapePolygon::PartLength(std::int32_t part) const
{
  if (part < 0 || part >= GetNumParts())
    return 0;
  return GisChainLength(*this, part, false);
}

double TGIS_ShapePolygon::PartLengthCS(std::int32_t part) const
{
  // A negative part has to stop here, because LengthCS passes -1 to the same helper to mean the
  // whole shape.
  if (!FLayer || part < 0)
    return -1;
  return GisChainLengthCS(*this, part, false);
}

bool TGIS_ShapePolygon::IsInsideCircle(const TGIS_Point &center, double radius, TGIS_InsideType itype) const
{
  // The box test comes first, so shapes far from the circle are dropped before their vertices are
  // visited.
  if (FIsEmpty || !GisCircleBoxMeetsShape(*this, center, radius))
    return false;
  switch (itype) {
  case gisInsideTypeFull:
    // Checking the vertices is enough, as a circle is convex and an edge between two points inside
    // it cannot leave it.
    return GisEveryVertexWithin(*this, center, radius);
  case gisInsideTypeCentroid:
    return GisPointsDistance(center, Centroid()) <= radius;
  case gisInsideTypePartial:
    // Three tests are needed. A circle of radius 1 in the middle of a 100 by 100 square touches no
    // vertex or edge and is found by its centre alone; one lying across a long edge may be found
    // only by the segment test.
    return GisAnyVertexWithin(*this, center, radius) || GisIsPointInPolygon(center, this) ||
           GisAnySegmentWithin(*this, center, radius);
  }
  return false;
}

bool TGIS_ShapePolygon::IsInsidePolygon(const TGIS_Shape *shape, TGIS_InsideType itype) const
{
  return GisShapeInsidePolygon(*this, shape, itype);
}

bool TGIS_ShapePolygon::IsCommonPoint(const TGIS_Shape *shape) const
{
  if (!shape || shape->IsEmpty() || FIsEmpty)
    return false;
  switch (shape->ShapeType()) {
  case gisShapeTypePoint:
  case gisShapeTypeMultiPoint: {
    // Every ring counts, by the even-odd rule, as the point kind's own answer does; testing the
    // first ring alone missed points in a second island.
    const std::int32_t others = shape->GetPartSize(0);
    // One shared point is enough, so the loop stops at the first hit.
    for (std::int32_t j = 0; j < others; ++j)
      if (GisIsPointInPolygon(shape->GetPoint(0, j), this))
        return true;
    return false;
  }
  case gisShapeTypeArc:
  case gisShapeTypePolygon:
    // Asked the other way round: the other shape tests itself against this polygon, and partial
    // overlap is enough.
    return shape->IsInsidePolygon(this, gisInsideTypePartial);
  default:
    return false;
  }
}

void TGIS_ShapePolygon::ExportToVAR(QByteArray &bytes) const { GisPolygonToVAR(*this, bytes); }
