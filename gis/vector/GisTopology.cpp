/*
 * Answers questions about two shapes by converting both to GEOS geometries, computing their
 * nine-intersection matrix as nine characters and comparing that text with patterns cell by cell.
 * Relate takes the caller's pattern, Predicate picks fixed ones from the geometries' dimensions,
 * and the polygon test goes through Relate. Geometry collections are taken apart into members on
 * the way to the engine. Shapes that are null or convert to no geometry are answered before a
 * matrix is computed.
 */
#include "gis/vector/GisTopology.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/vector/GisGeosGeometry.h"
#include "gis/vector/GisShape.h"
#include "gis/vector/GisShapePoint.h"

#include <string>

namespace {

constexpr int matrixCells = 9;

// A cell's dimension: -1 for empty ("F"), else 0 to 2.
int cellDimension(char cell)
{
  return cell == 'F' ? -1 : cell - '0';
}

char cellText(int dimension)
{
  return dimension < 0 ? 'F' : char('0' + dimension);
}

// Declared ahead because this and collectionMatrix call each other, which also unwinds nested
// collections.
std::string relateMatrix(const GEOSGeometry *a, const GEOSGeometry *b);

// The engine's relate does not take mixed collections (an arc with a degenerate part is lines and
// points at once): their matrix is put together from their members'. Interior and boundary rows
// take the largest dimension a member reaches; the exterior row the smallest, since the
// collection's exterior lies outside every member.
std::string collectionMatrix(const GEOSGeometry *collection, const GEOSGeometry *other, bool collectionFirst)
{
  GEOSContextHandle_t context = GisGeosContext();
  const int members = GEOSGetNumGeometries_r(context, collection);
  std::string combined;
  for (int i = 0; i < members; ++i) {
    const GEOSGeometry *member = GEOSGetGeometryN_r(context, collection, i);
    const std::string matrix = collectionFirst ? relateMatrix(member, other) : relateMatrix(other, member);
    if (combined.empty()) {
      combined = matrix;
      continue;
    }
    for (int cell = 0; cell < matrixCells; ++cell) {
      // Cells run row by row through the first geometry's interior, boundary and exterior. The
      // collection's exterior is thus row cells 6 to 8 when it comes first, and column cells 2, 5
      // and 8 when it comes second.
      const bool exteriorOfCollection = collectionFirst ? cell >= 6 : cell % 3 == 2;
      const int mine = cellDimension(combined[std::size_t(cell)]);
      const int theirs = cellDimension(matrix[std::size_t(cell)]);
      combined[std::size_t(cell)] = cellText(exteriorOfCollection ? std::min(mine, theirs) : std::max(mine, theirs));
    }
  }
  return combined;
}

bool isMixedCollection(const GEOSGeometry *geometry)
{
  return GEOSGeomTypeId_r(GisGeosContext(), geometry) == GEOS_GEOMETRYCOLLECTION;
}

std::string relateMatrix(const GEOSGeometry *a, const GEOSGeometry *b)
{
  // With collections on both sides, the first is unwrapped and then the second for each member: 2
  // and 3 plain members make 6 engine calls.
  if (isMixedCollection(a))
    return collectionMatrix(a, b, true);
  if (isMixedCollection(b))
    return collectionMatrix(b, a, false);
  GEOSContextHandle_t context = GisGeosContext();
  char *matrix = GEOSRelate_r(context, a, b);
  if (!matrix)
    GisGeosChecked(nullptr, "relate");
  std::string text(matrix);
  GEOSFree_r(context, matrix);
  return text;
}

bool cellMatches(char pattern, char cell)
{
  switch (pattern) {
  case '*':
    return true;
  case 'T':
  case 't':
    return cell != 'F';
  case 'F':
  case 'f':
    return cell == 'F';
  // A digit matches only that exact dimension; an unknown character equals no cell and makes the
  // whole pattern fail.
  default:
    return pattern == cell;
  }
}

} // namespace

bool TGIS_Topology::Relate(const TGIS_Shape *shape1, const TGIS_Shape *shape2, const QString &pattern)
{
  if (!shape1 || !shape2)
    return false;
  const TGIS_GeosGeometry a = GisShapeToGeos(*shape1);
  const TGIS_GeosGeometry b = GisShapeToGeos(*shape2);
  if (!a || !b)
    return false;
  // Cells past the ninth are cut off, and "**F" becomes "**F******".
  QString cells = pattern.left(matrixCells);
  cells = cells.leftJustified(matrixCells, QLatin1Char('*'));
  const std::string matrix = relateMatrix(a.get(), b.get());
  for (int cell = 0; cell < matrixCells; ++cell)
    if (!cellMatches(char(cells[cell].toLatin1()), matrix[std::size_t(cell)]))
      return false;
  return true;
}

bool GisShapeInsidePolygon(const TGIS_Shape &shape, const TGIS_Shape *polygon, int itype)
{
  if (!polygon || polygon->IsEmpty() || shape.IsEmpty())
    return false;
  try {
    TGIS_Topology topology;
    switch (itype) {
    case gisInsideTypeFull:
      // Only cell 2 is tested, so a line lying wholly on the polygon's outline also counts as
      // inside.
      return topology.Relate(&shape, polygon, QStringLiteral("**F"));
    case gisInsideTypeCentroid: {
      // The centroid is a map point: the temporary point keeps it as given.
      TGIS_ShapePoint centroid(nullptr, TGIS_GeometryBlock{}, false, -1, polygon->Layer(), gisDimensionXY);
      // The point stays locked until Relate returns, so it is read at the same level it was
      // written at.
      centroid.Lock(gisLockInternal);
      centroid.AddPart();
      centroid.AddPoint(shape.Centroid());
      return topology.Relate(&centroid, polygon, QStringLiteral("**F"));
    }
    case gisInsideTypePartial:
      return topology.Relate(&shape, polygon, QStringLiteral("T"));
    default:
      return false;
    }
  } catch (const Exception &) {
    return false;
  }
}

namespace {

bool matrixMatches(const std::string &matrix, const char *pattern)
{
  for (int cell = 0; cell < matrixCells; ++cell)
    if (!cellMatches(pattern[cell], matrix[std::size_t(cell)]))
      return false;
  return true;
}

// The OGC definitions over the matrix; crossing and overlapping depend on the dimensions.
bool predicateHolds(const std::string &m, int dim1, int dim2, TGIS_TopologyPredicate predicate)
{
  switch (predicate) {
  case gisTopologyEquals:
    return matrixMatches(m, "T*F**FFF*");
  case gisTopologyDisjoint:
    return matrixMatches(m, "FF*FF****");
  case gisTopologyIntersects:
    return !matrixMatches(m, "FF*FF****");
  case gisTopologyTouches:
    // Interiors stay apart while a boundary meets the other's interior (cell 1 or 3) or boundary
    // (cell 4).
    return matrixMatches(m, "FT*******") || matrixMatches(m, "F**T*****") || matrixMatches(m, "F***T****");
  case gisTopologyCrosses:
    // A line crosses a polygon when part of it runs inside (cell 0) and part outside (cell 2);
    // swapped operands test cell 6 instead. Two lines must meet with dimension 0, so a shared
    // stretch, giving 1, is no crossing.
    if (dim1 < dim2)
      return matrixMatches(m, "T*T******");
    if (dim1 > dim2)
      return matrixMatches(m, "T*****T**");
    return dim1 == 1 && matrixMatches(m, "0********");
  case gisTopologyWithin:
    return matrixMatches(m, "T*F**F***");
  case gisTopologyContains:
    return matrixMatches(m, "T*****FF*");
  case gisTopologyOverlaps:
    if (dim1 != dim2)
      return false;
    // Two lines need a shared stretch of dimension 1, while points and areas only need interiors
    // that meet; each shape must also reach outside the other.
    return matrixMatches(m, dim1 == 1 ? "1*T***T**" : "T*T***T**");
  }
  return false;
}

} // namespace

bool TGIS_Topology::Predicate(const TGIS_Shape *shape1, const TGIS_Shape *shape2, TGIS_TopologyPredicate predicate)
{
  if (!shape1 || !shape2)
    return predicate == gisTopologyDisjoint;
  const TGIS_GeosGeometry a = GisShapeToGeos(*shape1);
  const TGIS_GeosGeometry b = GisShapeToGeos(*shape2);
  if (!a || !b)
    return predicate == gisTopologyDisjoint;
  GEOSContextHandle_t context = GisGeosContext();
  const int dim1 = GEOSGeom_getDimensions_r(context, a.get());
  const int dim2 = GEOSGeom_getDimensions_r(context, b.get());
  return predicateHolds(relateMatrix(a.get(), b.get()), dim1, dim2, predicate);
}
