#include "gis/vector/GisGMLReader.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisXmlParseOptions.h"
#include "gis/vector/GisCircularArc.h"
#include "gis/vector/GisGMLSrsName.h"
#include "gis/vector/GisGMLTree.h"
#include "gis/vector/GisGeometryReading.h"
#include "gis/vector/GisNumberText.h"
#include "gis/vector/GisShapeComplex.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace {

bool IsGmlBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'); }

// The text split at blanks and, with commas, also at ","; empty pieces dropped.
std::vector<QStringView> SplitGmlValues(QStringView text, bool commas)
{
  std::vector<QStringView> values;
  qsizetype start = -1;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    const bool separator = i == text.size() || IsGmlBlank(text[i]) || (commas && text[i] == QLatin1Char(','));
    if (separator) {
      if (start >= 0)
        values.push_back(text.mid(start, i - start));
      start = -1;
    } else if (start < 0) {
      start = i;
    }
  }
  return values;
}

double GmlNumber(QStringView text)
{
  double value = 0;
  if (!GisParseNumberText(text, value))
    throw Exception(QStringLiteral("\"%1\" is not a number").arg(text.left(40)));
  return value;
}

// srsDimension of an element, 0 when it has none; a value outside 2..4 is refused, as groups of
// another size would read no vertex or never advance.
int GmlSrsDimension(GmlNode node)
{
  const std::optional<QString> attribute = GmlAttribute(node, "srsDimension");
  if (!attribute)
    return 0;
  const QString text = attribute->trimmed();
  bool ok = false;
  const int value = text.toInt(&ok);
  if (!ok || value < 2 || value > 4)
    throw Exception(QStringLiteral("srsDimension \"%1\" is outside 2..4").arg(text.left(40)));
  return value;
}

// The srsDimension that holds for an element: its own, else the nearest ancestor's; 0 for none.
// A sibling's never carries over: each ring or member may be written in its own dimension.
int GmlInheritedSrsDimension(GmlNode node)
{
  for (; node && node->type == XML_ELEMENT_NODE; node = node->parent) {
    if (const int own = GmlSrsDimension(node); own > 0)
      return own;
  }
  return 0;
}

// The vertex of the values from first on; with northFirst the first two values are the northing
// (latitude) and the easting (longitude), and go to Y and X.
void AddGmlVertex(TGIS_Shape &shape, const std::vector<QStringView> &values, std::size_t first, int count,
                  bool northFirst)
{
  const double a = GmlNumber(values[first]);
  const double b = GmlNumber(values[first + 1]);
  const double x = northFirst ? b : a;
  const double y = northFirst ? a : b;
  TGIS_Point3D point{x, y, count > 2 ? GmlNumber(values[first + 2]) : 0, 0};
  if (count > 3)
    point.M = GmlNumber(values[first + 3]);
  shape.AddPointUnconditional3D(point);
}

// The values in groups of count; values left over mean a coordinate cut short, refused rather than
// dropped or completed with zeros.
void AddGmlVertexGroups(GmlNode node, TGIS_Shape &shape, const std::vector<QStringView> &values, int count,
                        bool northFirst)
{
  if (values.size() % std::size_t(count) != 0)
    RaiseGmlFault(node, QStringLiteral("%1 values do not make coordinates of %2").arg(values.size()).arg(count));
  for (std::size_t i = 0; i + std::size_t(count) <= values.size(); i += std::size_t(count))
    AddGmlVertex(shape, values, i, count, northFirst);
}

// The separators of a GML 2 coordinates element: cs between the values of a tuple, ts between
// tuples, decimal the decimal point; a blank separator stands for any run of blanks.
struct GmlCoordinateSeparators
{
  QString Values = QStringLiteral(",");
  QString Tuples = QStringLiteral(" ");
  QString Decimal = QStringLiteral(".");

  bool AreDefault() const
  {
    return Values == QLatin1String(",") && Tuples == QLatin1String(" ") && Decimal == QLatin1String(".");
  }
};

// The text split at a separator (a blank one: at runs of blanks), empty pieces dropped.
std::vector<QStringView> SplitGmlAt(QStringView text, const QString &separator)
{
  if (separator.trimmed().isEmpty())
    return SplitGmlValues(text, false);
  std::vector<QStringView> pieces;
  for (QStringView piece : text.split(separator)) {
    piece = piece.trimmed();
    if (!piece.isEmpty())
      pieces.push_back(piece);
  }
  return pieces;
}

// Coordinates written with separators of their own: every tuple is split at cs and must have the
// first tuple's count of values.
int ReadGmlCoordinatesWith(GmlNode node, QStringView text, const GmlCoordinateSeparators &separators,
                           TGIS_Shape &shape, bool northFirst)
{
  int count = 0;
  for (QStringView tuple : SplitGmlAt(text, separators.Tuples)) {
    std::vector<QString> numbers;
    for (QStringView value : SplitGmlAt(tuple, separators.Values))
      numbers.push_back(value.toString().replace(separators.Decimal, QStringLiteral(".")));
    if (count == 0)
      count = int(numbers.size());
    if (int(numbers.size()) != count || count < 2 || count > 4)
      RaiseGmlFault(node, QStringLiteral("the tuple \"%1\" does not make a coordinate").arg(tuple.left(40)));
    const std::vector<QStringView> values(numbers.begin(), numbers.end());
    AddGmlVertex(shape, values, 0, count, northFirst);
  }
  return count == 0 ? 2 : count;
}

// GML 2 "x,y[,z] x,y[,z] ...": the first tuple says how many values each one has.
int ReadGmlCoordinatesText(GmlNode node, QStringView text, TGIS_Shape &shape, bool northFirst)
{
  qsizetype start = 0;
  while (start < text.size() && IsGmlBlank(text[start]))
    ++start;
  text = text.mid(start);
  qsizetype blank = 0;
  while (blank < text.size() && !IsGmlBlank(text[blank]))
    ++blank;
  std::size_t firstCount = SplitGmlValues(text.left(blank), true).size();
  if (firstCount < 2) {
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    firstCount = SplitGmlValues(comma < 0 ? text : text.left(comma), false).size();
  }
  const int count = firstCount > 2 ? int(std::min<std::size_t>(firstCount, 4)) : 2;
  AddGmlVertexGroups(node, shape, SplitGmlValues(text, true), count, northFirst);
  return count;
}

// The separators of a coordinates element, each one character other than a digit: a digit or a
// longer text would split the numbers themselves.
GmlCoordinateSeparators GmlSeparatorsOf(GmlNode coordinates)
{
  GmlCoordinateSeparators separators;
  const std::pair<const char *, QString *> attributes[] = {
    {"cs", &separators.Values}, {"ts", &separators.Tuples}, {"decimal", &separators.Decimal}};
  for (const auto &[name, separator] : attributes) {
    const std::optional<QString> given = GmlAttribute(coordinates, name);
    if (!given)
      continue;
    if (given->size() != 1 || given->at(0).isDigit())
      RaiseGmlFault(coordinates, QStringLiteral("the %1 separator \"%2\" is not one character other than a digit")
                                     .arg(QLatin1String(name), given->left(40)));
    *separator = *given;
  }
  return separators;
}

// What an element's coordinates gave: the most values one coordinate had (2 to 4) and the vertices.
struct GmlCoordinatesRead
{
  int ValuesPerCoordinate = 2;
  int Vertices = 0;
};

// The vertices of an element from its children in the order written: coordinates (GML 2),
// posList, pos, coord, and pointProperty or pointRep holding a Point, each adding to the shape's
// current part.
GmlCoordinatesRead ReadGmlCoordinates(GmlTree &tree, GmlNode element, TGIS_Shape &shape, bool northFirst, int depth)
{
  if (depth > GisMaxGeometryNesting)
    RaiseGmlFault(element, QStringLiteral("points nest deeper than %1 levels").arg(GisMaxGeometryNesting));
  const GmlTree::Inside inside(tree, element);
  element = tree.Resolved(element);
  const GmlTree::Inside insideResolved(tree, element);
  GmlCoordinatesRead read;
  const std::int32_t before = shape.GetNumPoints();
  const auto took = [&read](int values) { read.ValuesPerCoordinate = std::max(read.ValuesPerCoordinate, values); };
  for (GmlNode child : tree.Children(element)) {
    if (GmlNameIs(child, "coordinates")) {
      const GmlCoordinateSeparators separators = GmlSeparatorsOf(child);
      const QString text = tree.Text(child);
      took(separators.AreDefault() ? ReadGmlCoordinatesText(child, text, shape, northFirst)
                                   : ReadGmlCoordinatesWith(child, text, separators, shape, northFirst));
    } else if (GmlNameIs(child, "posList")) {
      const int own = GmlInheritedSrsDimension(child);
      const int count = own > 0 ? own : 2;
      const QString text = tree.Text(child);
      const std::vector<QStringView> values = SplitGmlValues(text, true);
      AddGmlVertexGroups(child, shape, values, count, northFirst);
      if (!values.empty())
        took(count);
    } else if (GmlNameIs(child, "pos")) {
      const QString text = tree.Text(child);
      const std::vector<QStringView> values = SplitGmlValues(text, true);
      if (values.empty())
        continue;
      if (values.size() < 2)
        RaiseGmlFault(child, QStringLiteral("one value does not make a coordinate"));
      const int count = int(std::min<std::size_t>(values.size(), 4));
      AddGmlVertex(shape, values, 0, count, northFirst);
      took(count);
    } else if (GmlNameIs(child, "coord")) {
      GmlNode x = tree.Child(child, "X");
      GmlNode y = tree.Child(child, "Y");
      GmlNode z = tree.Child(child, "Z");
      if (!x || !y)
        continue;
      if (northFirst)
        std::swap(x, y);
      const double xValue = GmlNumber(tree.Text(x).trimmed());
      const double yValue = GmlNumber(tree.Text(y).trimmed());
      const double zValue = z ? GmlNumber(tree.Text(z).trimmed()) : 0;
      shape.AddPointUnconditional3D(TGIS_Point3D{xValue, yValue, zValue, 0});
      took(z ? 3 : 2);
    } else if (GmlNameIs(child, "pointProperty") || GmlNameIs(child, "pointRep")) {
      if (GmlNode point = tree.Child(child, "Point"))
        took(ReadGmlCoordinates(tree, point, shape, northFirst, depth + 1).ValuesPerCoordinate);
    }
  }
  read.Vertices = int(shape.GetNumPoints() - before);
  return read;
}

enum class GmlShapeKind
{
  Point,
  MultiPoint,
  Arc,
  Polygon,
  Complex,
};

enum class GmlRule
{
  Polygon,
  LineString,
  CurveArc,
  Circle,
  Point,
  Box,
  MultiSurface,
  MultiPoint,
  MultiLineString,
  MultiCurve,
  Curve,
  MultiGeometry,
  Ring,
  DirectedEdge,
  TopoCurve,
  Surface,
  TriangulatedSurface,
  Solid,
  OrientableSurface,
  SimpleCoordinates,
};

struct GmlElementRow
{
  const char *Name;
  GmlRule Rule;
  GmlShapeKind Kind;
};

constexpr GmlElementRow GmlElementTable[] = {
  {"Polygon", GmlRule::Polygon, GmlShapeKind::Polygon},
  {"PolygonPatch", GmlRule::Polygon, GmlShapeKind::Polygon},
  {"Triangle", GmlRule::Polygon, GmlShapeKind::Polygon},
  {"Rectangle", GmlRule::Polygon, GmlShapeKind::Polygon},
  {"LineString", GmlRule::LineString, GmlShapeKind::Arc},
  {"LineStringSegment", GmlRule::LineString, GmlShapeKind::Arc},
  // A ring standing alone is the closed line it is, as a Ring is.
  {"LinearRing", GmlRule::LineString, GmlShapeKind::Arc},
  {"Arc", GmlRule::CurveArc, GmlShapeKind::Arc},
  {"ArcString", GmlRule::CurveArc, GmlShapeKind::Arc},
  {"Circle", GmlRule::Circle, GmlShapeKind::Arc},
  {"PointType", GmlRule::Point, GmlShapeKind::Point},
  {"Point", GmlRule::Point, GmlShapeKind::Point},
  {"ConnectionPoint", GmlRule::Point, GmlShapeKind::Point},
  {"Box", GmlRule::Box, GmlShapeKind::Polygon},
  {"BoxType", GmlRule::Box, GmlShapeKind::Polygon},
  {"MultiPolygon", GmlRule::MultiSurface, GmlShapeKind::Polygon},
  {"MultiSurface", GmlRule::MultiSurface, GmlShapeKind::Polygon},
  {"CompositeSurface", GmlRule::MultiSurface, GmlShapeKind::Polygon},
  {"MultiPoint", GmlRule::MultiPoint, GmlShapeKind::MultiPoint},
  {"MultiLineString", GmlRule::MultiLineString, GmlShapeKind::Arc},
  {"MultiCurve", GmlRule::MultiCurve, GmlShapeKind::Arc},
  {"Curve", GmlRule::Curve, GmlShapeKind::Arc},
  {"MultiGeometry", GmlRule::MultiGeometry, GmlShapeKind::Complex},
  {"GeometryCollection", GmlRule::MultiGeometry, GmlShapeKind::Complex},
  {"Ring", GmlRule::Ring, GmlShapeKind::Arc},
  {"CompositeCurve", GmlRule::Ring, GmlShapeKind::Arc},
  {"directedEdge", GmlRule::DirectedEdge, GmlShapeKind::Arc},
  {"TopoCurve", GmlRule::TopoCurve, GmlShapeKind::Arc},
  {"Surface", GmlRule::Surface, GmlShapeKind::Polygon},
  {"PolyhedralSurface", GmlRule::Surface, GmlShapeKind::Polygon},
  {"TriangulatedSurface", GmlRule::TriangulatedSurface, GmlShapeKind::Polygon},
  {"Tin", GmlRule::TriangulatedSurface, GmlShapeKind::Polygon},
  {"Solid", GmlRule::Solid, GmlShapeKind::Polygon},
  {"OrientableSurface", GmlRule::OrientableSurface, GmlShapeKind::Polygon},
  {"SimplePolygon", GmlRule::SimpleCoordinates, GmlShapeKind::Polygon},
  {"SimpleRectangle", GmlRule::SimpleCoordinates, GmlShapeKind::Polygon},
  {"SimpleTriangle", GmlRule::SimpleCoordinates, GmlShapeKind::Polygon},
  {"SimpleMultiPoint", GmlRule::SimpleCoordinates, GmlShapeKind::MultiPoint},
};

TGIS_ShapeType GmlShapeType(GmlShapeKind kind)
{
  switch (kind) {
  case GmlShapeKind::Point:
    return gisShapeTypePoint;
  case GmlShapeKind::MultiPoint:
    return gisShapeTypeMultiPoint;
  case GmlShapeKind::Arc:
    return gisShapeTypeArc;
  case GmlShapeKind::Polygon:
    return gisShapeTypePolygon;
  case GmlShapeKind::Complex:
    return gisShapeTypeComplex;
  }
  return gisShapeTypeUnknown;
}

using GmlShapePtr = std::unique_ptr<TGIS_Shape>;

// What a member appended to a working shape must be where it stands, and the word for it.
struct GmlMemberRole
{
  TGIS_ShapeType Kind;
  const char *Word;
};

constexpr GmlMemberRole GmlRingRole{gisShapeTypeArc, "ring"};
constexpr GmlMemberRole GmlCurveRole{gisShapeTypeArc, "curve"};
constexpr GmlMemberRole GmlSurfaceRole{gisShapeTypePolygon, "surface"};

// Reads elements into working shapes of dimension XYZM; a finished shape takes the most values
// any of its coordinates had.
class GmlGeometryReader
{
public:
  // For a text of textSize bytes, whose size bounds what its references may expand into.
  GmlGeometryReader(TGIS_LayerVector *layer, std::int32_t uid, qint64 textSize)
      : layer(layer), uid(uid), tree(textSize)
  {
  }

  // The finished shape of an element: the working shape's geometry in the dimension its widest
  // coordinate says (3 values XYZ, 4 XYZM, else XY), coordinates with fewer values getting Z = 0;
  // a collection in the dimension its members hold.
  GmlShapePtr ReadFinished(GmlNode node, int depth)
  {
    const int outerWidest = widestCoordinate;
    widestCoordinate = 2;
    GmlShapePtr work = read(node, depth);
    const int widest = widestCoordinate;
    widestCoordinate = std::max(outerWidest, widest);
    if (!work)
      return nullptr;
    work->Unlock();
    if (work->ShapeType() == gisShapeTypeComplex) {
      const auto &complex = static_cast<const TGIS_ShapeComplex &>(*work);
      std::vector<GmlShapePtr> members;
      for (std::int32_t i = 0; i < complex.ShapesCount(); ++i)
        members.push_back(complex.GetShape(i)->CreateCopy());
      return GisNewReadCollection(std::move(members), layer, uid);
    }
    const TGIS_DimensionType dim = widest == 4 ? gisDimensionXYZM : widest == 3 ? gisDimensionXYZ : gisDimensionXY;
    GmlShapePtr shape = GisNewReadShape(work->ShapeType(), dim, layer, uid);
    // An element without coordinates is an empty shape of its kind.
    if (work->GetNumPoints() > 0)
      shape->CopyGeometry(work.get());
    shape->Unlock();
    return shape;
  }

private:
  TGIS_LayerVector *layer;
  std::int32_t uid;
  GmlTree tree;
  // The most values a coordinate had in the shape being finished.
  int widestCoordinate = 2;
  // From the srsName of the innermost element read that has one.
  bool northFirst = false;

  // The element's coordinates added to the shape; the number of vertices read.
  int coordinates(GmlNode node, TGIS_Shape &shape)
  {
    const GmlCoordinatesRead read = ReadGmlCoordinates(tree, node, shape, northFirst, 0);
    widestCoordinate = std::max(widestCoordinate, read.ValuesPerCoordinate);
    return read.Vertices;
  }

  GmlShapePtr read(GmlNode node, int depth)
  {
    if (depth > GisMaxGeometryNesting)
      throw Exception(QStringLiteral("GML geometry nests deeper than %1 levels").arg(GisMaxGeometryNesting));
    // An object that stands for another by reference is read as that one; the walk is inside both
    // while it reads, so that a reference back into either is refused as a cycle.
    const GmlTree::Inside inside(tree, node);
    node = tree.Resolved(node);
    const GmlTree::Inside insideResolved(tree, node);
    // A srsDimension outside 2..4 is refused wherever it stands, also where no posList needs it.
    GmlSrsDimension(node);
    for (const GmlElementRow &row : GmlElementTable) {
      if (!GmlNameIs(node, row.Name))
        continue;
      GmlShapePtr work = GisNewReadShape(GmlShapeType(row.Kind), gisDimensionXYZM, layer, uid);
      const bool outerNorthFirst = northFirst;
      if (const std::optional<QString> srsName = GmlAttribute(node, "srsName"))
        northFirst = GisGMLSrsNameIsNorthFirst(*srsName);
      readRule(node, row.Rule, *work, depth);
      northFirst = outerNorthFirst;
      return work;
    }
    return nullptr;
  }

  // The parts of a member read after the working shape's, as stored. The working shape stays
  // locked: its parts are closed and its box gathered once, when it is finished, not over the
  // whole shape at every member. A member of another kind than its place holds (a Point as a ring
  // or a surface, a LineString as a surface) is refused rather than made into a ring or an area.
  static void appendShape(TGIS_Shape &work, const TGIS_Shape &part, GmlNode at, const GmlMemberRole &role)
  {
    if (part.ShapeType() != role.Kind)
      RaiseGmlFault(at, QStringLiteral("a <%1> stands where a %2 belongs")
                            .arg(QString::fromUtf8(reinterpret_cast<const char *>(at->name)),
                                 QLatin1String(role.Word)));
    work.AppendGeometryLocked(part);
  }

  // The child read into a shape of its own, whose parts go after the working shape's.
  void appendRead(GmlNode child, TGIS_Shape &work, int depth, const GmlMemberRole &role)
  {
    if (GmlShapePtr part = read(child, depth + 1))
      appendShape(work, *part, child, role);
  }

  void appendChildrenOf(GmlNode parent, TGIS_Shape &work, int depth, const GmlMemberRole &role)
  {
    tree.ForChildren(parent, {}, [&](GmlNode child) { appendRead(child, work, depth, role); });
  }

  // A child that is no geometry is descended into, its children tried in turn.
  void appendSurfaceMembers(GmlNode member, TGIS_Shape &work, int depth)
  {
    if (depth > GisMaxGeometryNesting)
      throw Exception(QStringLiteral("GML geometry nests deeper than %1 levels").arg(GisMaxGeometryNesting));
    tree.ForChildren(member, {}, [&](GmlNode child) {
      if (GmlShapePtr part = read(child, depth + 1))
        appendShape(work, *part, child, GmlSurfaceRole);
      else
        appendSurfaceMembers(child, work, depth + 1);
    });
  }

  // An exterior or interior: its LinearRing's coordinates as a new part, else its first child read.
  void readBoundary(GmlNode boundary, TGIS_Shape &work, int depth)
  {
    if (GmlNode ring = tree.Child(boundary, "LinearRing")) {
      work.AddPart();
      coordinates(ring, work);
    } else if (const std::vector<GmlNode> children = tree.Children(boundary); !children.empty()) {
      appendRead(children.front(), work, depth, GmlRingRole);
    }
  }

  // The control points of an arc or a circle, read apart from the working shape, which gets the
  // part their stroke is to fill.
  std::vector<TGIS_Point3D> readControls(GmlNode node, TGIS_Shape &work)
  {
    GmlShapePtr points = GisNewReadShape(gisShapeTypeArc, gisDimensionXYZM, layer, uid);
    points->AddPart();
    const int count = coordinates(node, *points);
    work.AddPart();
    std::vector<TGIS_Point3D> controls;
    for (std::int32_t i = 0; i < count; ++i)
      controls.push_back(points->GetPoint3D(0, i));
    return controls;
  }

  static void addStroke(TGIS_Shape &work, const std::vector<TGIS_Point3D> &controls)
  {
    for (const TGIS_Point3D &point : GisCircularStringPoints(controls, true))
      work.AddPointUnconditional3D(point);
  }

  // Arc and ArcString: the arcs through each three points, the last of one the first of the next,
  // as one part; three points on a line stay as they are. Points are 3, 5, 7 ...: a point left
  // over has no arc to lie on and is refused rather than dropped or joined by a straight line.
  void readCurveArc(GmlNode node, TGIS_Shape &work)
  {
    const std::vector<TGIS_Point3D> controls = readControls(node, work);
    if (controls.empty())
      return;
    if (controls.size() < 3 || controls.size() % 2 == 0)
      RaiseGmlFault(node, QStringLiteral("an arc runs through 3, 5, 7 ... points, not %1").arg(controls.size()));
    addStroke(work, controls);
  }

  // A Circle: the whole circle through its three points, from the first through the second and the
  // third round to the first again, as the arcs through the first three points and through the
  // third, the point opposite the second and the first. Other than three points, or three on a
  // line, make no circle and are refused.
  void readCircle(GmlNode node, TGIS_Shape &work)
  {
    const std::vector<TGIS_Point3D> controls = readControls(node, work);
    if (controls.empty())
      return;
    if (controls.size() != 3)
      RaiseGmlFault(node, QStringLiteral("a circle runs through 3 points, not %1").arg(controls.size()));
    const TGIS_Point3D &first = controls[0];
    const TGIS_Point3D &second = controls[1];
    const TGIS_Point3D &third = controls[2];
    const TGIS_CircleThroughPoints circle = GisCircleThroughPoints3D(first, second, third);
    if (!circle.Success)
      RaiseGmlFault(node, QStringLiteral("the three points of a circle lie on a line"));
    // A third point on the first already closes the circle: the second lies opposite them.
    if (std::abs(first.X - third.X) < 1e-8 && std::abs(first.Y - third.Y) < 1e-8) {
      addStroke(work, controls);
      return;
    }
    const TGIS_Point3D opposite{2 * circle.Center.X - second.X, 2 * circle.Center.Y - second.Y, third.Z, third.M};
    addStroke(work, {first, second, third, opposite, first});
  }

  // The pieces of one curve (segments, ring members): each continues the working shape's last part
  // where it starts at that part's end (the shared vertex kept once), else starts a part of its own.
  void joinRead(GmlNode child, TGIS_Shape &work, int depth)
  {
    GmlShapePtr piece = read(child, depth + 1);
    if (!piece)
      return;
    for (std::int32_t part = 0; part < piece->GetNumParts(); ++part) {
      const std::int32_t size = piece->GetPartSize(part);
      if (size == 0)
        continue;
      const std::int32_t last = work.GetNumParts() - 1;
      const std::int32_t lastSize = last >= 0 ? work.GetPartSize(last) : 0;
      std::int32_t from = 0;
      if (lastSize > 0 && IsSameGmlVertex(work.GetPoint3D(last, lastSize - 1), piece->GetPoint3D(part, 0)))
        from = 1;
      else if (last < 0 || lastSize > 0)
        work.AddPart();
      for (std::int32_t i = from; i < size; ++i)
        work.AddPointUnconditional3D(piece->GetPoint3D(part, i));
    }
  }

  static bool IsSameGmlVertex(const TGIS_Point3D &a, const TGIS_Point3D &b)
  {
    return a.X == b.X && a.Y == b.Y && a.Z == b.Z;
  }

  // The one vertex of a Point element added to the working shape. The coordinates are gathered
  // first: a second one is refused rather than kept in the first's place or dropped.
  void readPoint(GmlNode point, TGIS_Shape &work)
  {
    GmlShapePtr vertices = GisNewReadShape(gisShapeTypeMultiPoint, gisDimensionXYZM, layer, uid);
    vertices->AddPart();
    const int count = coordinates(point, *vertices);
    if (count > 1)
      RaiseGmlFault(point, QStringLiteral("a point has one coordinate, not %1").arg(count));
    if (count == 1)
      work.AddPointUnconditional3D(vertices->GetPoint3D(0, 0));
  }

  void readBox(GmlNode node, TGIS_Shape &work)
  {
    GmlShapePtr corners = GisNewReadShape(gisShapeTypeMultiPoint, gisDimensionXYZM, layer, uid);
    corners->AddPart();
    coordinates(node, *corners);
    work.AddPart();
    if (corners->GetNumParts() == 0 || corners->GetPartSize(0) < 2)
      return;
    const TGIS_Point3D a = corners->GetPoint3D(0, 0);
    const TGIS_Point3D b = corners->GetPoint3D(0, 1);
    for (const TGIS_Point3D &point : {TGIS_Point3D{a.X, a.Y, a.Z, 0}, TGIS_Point3D{b.X, a.Y, a.Z, 0},
                                      TGIS_Point3D{b.X, b.Y, b.Z, 0}, TGIS_Point3D{a.X, b.Y, a.Z, 0},
                                      TGIS_Point3D{a.X, a.Y, a.Z, 0}})
      work.AddPointUnconditional3D(point);
  }

  void readRule(GmlNode node, GmlRule rule, TGIS_Shape &work, int depth)
  {
    switch (rule) {
    case GmlRule::Polygon: {
      GmlNode outer = tree.Child(node, "outerBoundaryIs");
      if (!outer)
        outer = tree.Child(node, "exterior");
      // Without an exterior there is no area: interiors alone are no polygon, and the first of
      // them is not made its outline.
      if (!outer)
        break;
      readBoundary(outer, work, depth);
      tree.ForChildren(node, {"innerBoundaryIs", "interior"}, [&](GmlNode inner) { readBoundary(inner, work, depth); });
      break;
    }
    case GmlRule::LineString:
    case GmlRule::SimpleCoordinates:
      work.AddPart();
      coordinates(node, work);
      break;
    case GmlRule::Point:
      // The point's part is its one vertex: opened before the coordinates are known, it would be 0,0.
      readPoint(node, work);
      break;
    case GmlRule::CurveArc:
      readCurveArc(node, work);
      break;
    case GmlRule::Circle:
      readCircle(node, work);
      break;
    case GmlRule::Box:
      readBox(node, work);
      break;
    case GmlRule::MultiSurface:
      tree.ForChildren(node, {"polygonMember", "surfaceMember", "surfaceMembers"},
                       [&](GmlNode member) { appendSurfaceMembers(member, work, depth + 1); });
      break;
    case GmlRule::MultiPoint:
      tree.ForChildren(node, {"pointMember"}, [&](GmlNode member) {
        work.AddPart();
        if (GmlNode point = tree.Child(member, "Point"))
          readPoint(point, work);
      });
      tree.ForChildren(node, {"pointMembers"}, [&](GmlNode members) {
        tree.ForChildren(members, {"Point"}, [&](GmlNode point) {
          work.AddPart();
          readPoint(point, work);
        });
      });
      break;
    case GmlRule::MultiLineString:
      tree.ForChildren(node, {"lineStringMember"}, [&](GmlNode member) {
        tree.ForChildren(member, {}, [&](GmlNode child) {
          work.AddPart();
          if (GmlNameIs(child, "LineString"))
            coordinates(child, work);
        });
      });
      break;
    case GmlRule::MultiCurve:
      work.AddPart();
      tree.ForChildren(node, {"curveMember", "curveMembers"},
                       [&](GmlNode member) { appendChildrenOf(member, work, depth, GmlCurveRole); });
      break;
    case GmlRule::Curve:
      if (GmlNode segments = tree.Child(node, "segments"))
        tree.ForChildren(segments, {"LineStringSegment", "Arc", "ArcString", "Circle"},
                         [&](GmlNode segment) { joinRead(segment, work, depth); });
      break;
    case GmlRule::MultiGeometry:
      tree.ForChildren(node, {"geometryMember", "geometryMembers"}, [&](GmlNode member) {
        tree.ForChildren(member, {}, [&](GmlNode child) {
          GmlShapePtr shape = ReadFinished(child, depth + 1);
          if (shape)
            static_cast<TGIS_ShapeComplex &>(work).AddShape(std::move(shape));
        });
      });
      break;
    case GmlRule::Ring:
      tree.ForChildren(node, {"curveMember", "curveMembers"}, [&](GmlNode member) {
        tree.ForChildren(member, {}, [&](GmlNode curve) { joinRead(curve, work, depth); });
      });
      break;
    case GmlRule::DirectedEdge: {
      work.AddPart();
      GmlNode property = tree.Child(tree.Child(node, "Edge"), "curveProperty");
      GmlNode curve = tree.Child(property, "LineString");
      if (!curve)
        curve = tree.Child(property, "Curve");
      if (curve)
        appendRead(curve, work, depth, GmlCurveRole);
      break;
    }
    case GmlRule::TopoCurve:
      tree.ForChildren(node, {"directedEdge"}, [&](GmlNode edge) { appendRead(edge, work, depth, GmlCurveRole); });
      break;
    case GmlRule::Surface: {
      GmlNode patches = tree.Child(node, "patches");
      if (!patches)
        patches = tree.Child(node, "polygonPatches");
      if (!patches)
        patches = tree.Child(node, "trianglePatches");
      tree.ForChildren(patches, {"PolygonPatch", "Triangle", "Rectangle"},
                       [&](GmlNode patch) { appendRead(patch, work, depth, GmlSurfaceRole); });
      break;
    }
    case GmlRule::TriangulatedSurface: {
      GmlNode patches = tree.Child(node, "trianglePatches");
      if (!patches)
        patches = tree.Child(node, "patches");
      tree.ForChildren(patches, {"Triangle"}, [&](GmlNode patch) { appendRead(patch, work, depth, GmlSurfaceRole); });
      break;
    }
    case GmlRule::Solid:
      appendChildrenOf(tree.Child(node, "exterior"), work, depth, GmlSurfaceRole);
      break;
    case GmlRule::OrientableSurface:
      appendChildrenOf(tree.Child(node, "baseSurface"), work, depth, GmlSurfaceRole);
      break;
    }
  }
};

constexpr const char *GmlWrapperOpening = "<zazGML xmlns:gml=\"http://www.opengis.net/gml\">";
constexpr const char *GmlWrapperClosing = "</zazGML>";

// The fragment without a byte-order mark and XML declaration, inside the wrapper element; dropped
// counts the characters left out before it.
QByteArray WrapGmlFragment(QStringView text, qsizetype &dropped)
{
  const qsizetype size = text.size();
  if (text.startsWith(QChar(0xFEFF)))
    text = text.mid(1);
  if (text.startsWith(QLatin1String("<?xml"))) {
    const qsizetype end = text.indexOf(QLatin1String("?>"));
    text = end < 0 ? QStringView() : text.mid(end + 2);
  }
  dropped = size - text.size();
  return QByteArray(GmlWrapperOpening) + text.toUtf8() + QByteArray(GmlWrapperClosing);
}

struct GmlDocumentFree
{
  void operator()(xmlDoc *doc) const { xmlFreeDoc(doc); }
};

struct GmlContextFree
{
  void operator()(xmlParserCtxt *ctxt) const { xmlFreeParserCtxt(ctxt); }
};

GmlShapePtr ReadGmlDocument(QStringView text, TGIS_LayerVector *layer, std::int32_t uid)
{
  qsizetype dropped = 0;
  const QByteArray wrapped = WrapGmlFragment(text, dropped);
  const int options = GisXmlParseOptions();
  std::unique_ptr<xmlParserCtxt, GmlContextFree> ctxt(xmlNewParserCtxt());
  if (!ctxt)
    throw Exception(QStringLiteral("No memory for the XML parser"));
  std::unique_ptr<xmlDoc, GmlDocumentFree> doc(
      xmlCtxtReadMemory(ctxt.get(), wrapped.constData(), int(wrapped.size()), nullptr, "UTF-8", options));
  if (!doc || !ctxt->wellFormed || doc->intSubset) {
    const xmlError *error = xmlCtxtGetLastError(ctxt.get());
    if (!error || !error->message)
      throw Exception(QStringLiteral("The GML text is not well-formed XML"));
    // The wrapper stands before the fragment's first line.
    const int column = error->line == 1 ? error->int2 - int(std::strlen(GmlWrapperOpening)) + int(dropped) : error->int2;
    throw Exception(QStringLiteral("%1 at line %2, column %3")
                        .arg(QString::fromUtf8(error->message).trimmed())
                        .arg(error->line)
                        .arg(std::max(column, 1)));
  }
  GmlNode first = FirstGmlElement(xmlDocGetRootElement(doc.get()));
  if (!first)
    return nullptr;
  return GmlGeometryReader(layer, uid, wrapped.size()).ReadFinished(first, 0);
}

} // namespace

int GisGMLReadCoordinates(const _xmlNode *element, TGIS_Shape &shape, bool northFirst)
{
  // An element of a document parsed elsewhere: its own text is the size its references are
  // bounded by.
  xmlChar *content = xmlNodeGetContent(element);
  const qint64 size = content ? qint64(std::strlen(reinterpret_cast<const char *>(content))) : 0;
  xmlFree(content);
  GmlTree tree(size);
  return ReadGmlCoordinates(tree, element, shape, northFirst, 0).ValuesPerCoordinate;
}

std::unique_ptr<TGIS_Shape> GisShapeFromGML(QStringView text, TGIS_LayerVector *layer, std::int32_t uid)
{
  try {
    return ReadGmlDocument(text, layer, uid);
  } catch (const Exception &inner) {
    throw EGIS_Exception(GisLocalizedText(GIS_RSX_ERR_UNSUPPORTEDGML), inner, QString(), 0);
  }
}
