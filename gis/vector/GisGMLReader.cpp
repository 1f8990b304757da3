#include "gis/vector/GisGMLReader.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisXmlParseOptions.h"
#include "gis/vector/GisCircularArc.h"
#include "gis/vector/GisGMLSrsName.h"
#include "gis/vector/GisGeometryReading.h"
#include "gis/vector/GisNumberText.h"
#include "gis/vector/GisShapeComplex.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QString>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace {

using GmlNode = const xmlNode *;

bool GmlNameIs(GmlNode node, const char *name)
{
  return node && node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char *>(node->name), name) == 0;
}

GmlNode FirstGmlElement(GmlNode parent)
{
  for (GmlNode child = parent ? parent->children : nullptr; child; child = child->next) {
    if (child->type == XML_ELEMENT_NODE)
      return child;
  }
  return nullptr;
}

GmlNode NextGmlElement(GmlNode node)
{
  for (GmlNode next = node->next; next; next = next->next) {
    if (next->type == XML_ELEMENT_NODE)
      return next;
  }
  return nullptr;
}

GmlNode GmlChild(GmlNode parent, const char *name)
{
  for (GmlNode child = FirstGmlElement(parent); child; child = NextGmlElement(child)) {
    if (GmlNameIs(child, name))
      return child;
  }
  return nullptr;
}

// Every element child, or those whose name is one of the names.
template <class Visit>
void ForGmlChildren(GmlNode parent, std::initializer_list<const char *> names, Visit &&visit)
{
  for (GmlNode child = FirstGmlElement(parent); child; child = NextGmlElement(child)) {
    bool wanted = names.size() == 0;
    for (const char *name : names)
      wanted = wanted || GmlNameIs(child, name);
    if (wanted)
      visit(child);
  }
}

QString GmlText(GmlNode node)
{
  xmlChar *content = xmlNodeGetContent(node);
  const QString text = QString::fromUtf8(reinterpret_cast<const char *>(content));
  xmlFree(content);
  return text;
}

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

// A fault of the text at an element, with the element's line in the fragment.
[[noreturn]] void RaiseGmlFault(GmlNode node, const QString &reason)
{
  throw Exception(QStringLiteral("%1 (<%2> at line %3)")
                      .arg(reason, QString::fromUtf8(reinterpret_cast<const char *>(node->name)))
                      .arg(xmlGetLineNo(node)));
}

double GmlNumber(QStringView text)
{
  double value = 0;
  if (!GisParseNumberText(text, value))
    throw Exception(QStringLiteral("\"%1\" is not a number").arg(text.left(40)));
  return value;
}

std::optional<QString> GmlAttribute(GmlNode node, const char *name)
{
  xmlChar *attribute = xmlGetProp(node, reinterpret_cast<const xmlChar *>(name));
  if (!attribute)
    return std::nullopt;
  QString text = QString::fromUtf8(reinterpret_cast<const char *>(attribute));
  xmlFree(attribute);
  return text;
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

// The vertex of the values from first on; with northFirst the first two values are the northing
// (latitude) and the easting (longitude), and go to Y and X.
void AddGmlVertex(TGIS_Shape &shape, const std::vector<QStringView> &values, std::size_t first, int count,
                  bool northFirst)
{
  const double a = GmlNumber(values[first]);
  const double b = GmlNumber(values[first + 1]);
  const double x = northFirst ? b : a;
  const double y = northFirst ? a : b;
  if (count <= 2) {
    shape.AddPoint(TGIS_Point{x, y});
    return;
  }
  TGIS_Point3D point{x, y, GmlNumber(values[first + 2]), 0};
  if (count > 3)
    point.M = GmlNumber(values[first + 3]);
  shape.AddPoint3D(point);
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
  {"Arc", GmlRule::CurveArc, GmlShapeKind::Arc},
  {"ArcString", GmlRule::CurveArc, GmlShapeKind::Arc},
  {"Circle", GmlRule::CurveArc, GmlShapeKind::Arc},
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

// Reads elements into working shapes of dimension XYZM; the values per coordinate found last and
// the srsDimension seen last carry over from element to element, as the text is read in order.
class GmlGeometryReader
{
public:
  GmlGeometryReader(TGIS_LayerVector *layer, std::int32_t uid) : layer(layer), uid(uid) {}

  // The finished shape of an element: the working shape's geometry in the dimension the values
  // per coordinate found last say.
  GmlShapePtr ReadFinished(GmlNode node, int depth)
  {
    GmlShapePtr work = read(node, depth);
    if (!work)
      return nullptr;
    const TGIS_DimensionType dim = valuesPerCoordinate == 4   ? gisDimensionXYZM
                                   : valuesPerCoordinate == 3 ? gisDimensionXYZ
                                                              : gisDimensionXY;
    work->Unlock();
    GmlShapePtr shape = GisNewReadShape(work->ShapeType(), dim, layer, uid);
    // An element without coordinates is an empty shape of its kind.
    if (work->ShapeType() == gisShapeTypeComplex || work->GetNumPoints() > 0)
      shape->CopyGeometry(work.get());
    shape->Unlock();
    return shape;
  }

private:
  TGIS_LayerVector *layer;
  std::int32_t uid;
  int srsDimension = 0;
  int valuesPerCoordinate = 2;
  // From the srsName of the innermost element read that has one.
  bool northFirst = false;

  void coordinates(GmlNode node, TGIS_Shape &shape)
  {
    if (const int own = GmlSrsDimension(node); own > 0)
      srsDimension = own;
    if (GmlNode posList = GmlChild(node, "posList")) {
      const int own = GmlSrsDimension(posList);
      if (own > 0)
        srsDimension = own;
    }
    valuesPerCoordinate = GisGMLReadCoordinates(node, shape, srsDimension, northFirst);
  }

  GmlShapePtr read(GmlNode node, int depth)
  {
    if (depth > GisMaxGeometryNesting)
      throw Exception(QStringLiteral("GML geometry nests deeper than %1 levels").arg(GisMaxGeometryNesting));
    const int own = GmlSrsDimension(node);
    if (own > 0)
      srsDimension = own;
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

  // The child read into a shape of its own, whose parts go after the working shape's.
  void appendRead(GmlNode child, TGIS_Shape &work, int depth)
  {
    GmlShapePtr part = read(child, depth + 1);
    if (!part)
      return;
    part->Unlock();
    work.AppendGeometry(part.get());
  }

  void appendChildrenOf(GmlNode parent, TGIS_Shape &work, int depth)
  {
    ForGmlChildren(parent, {}, [&](GmlNode child) { appendRead(child, work, depth); });
  }

  // A child that is no geometry is descended into, its children tried in turn.
  void appendSurfaceMembers(GmlNode member, TGIS_Shape &work, int depth)
  {
    if (depth > GisMaxGeometryNesting)
      throw Exception(QStringLiteral("GML geometry nests deeper than %1 levels").arg(GisMaxGeometryNesting));
    ForGmlChildren(member, {}, [&](GmlNode child) {
      GmlShapePtr part = read(child, depth + 1);
      if (part) {
        part->Unlock();
        work.AppendGeometry(part.get());
      } else {
        appendSurfaceMembers(child, work, depth + 1);
      }
    });
  }

  // An exterior or interior: its LinearRing's coordinates as a new part, else its first child read.
  void readBoundary(GmlNode boundary, TGIS_Shape &work, int depth)
  {
    if (GmlNode ring = GmlChild(boundary, "LinearRing")) {
      work.AddPart();
      coordinates(ring, work);
    } else if (GmlNode first = FirstGmlElement(boundary)) {
      appendRead(first, work, depth);
    }
  }

  // Arc, ArcString and Circle: the arcs through each three points, the last of one the first of the
  // next, as one part. Three points on a line, and points left over, stay as they are.
  void readCurveArc(GmlNode node, TGIS_Shape &work)
  {
    GmlShapePtr points = GisNewReadShape(gisShapeTypeArc, gisDimensionXYZM, layer, uid);
    points->AddPart();
    coordinates(node, *points);
    work.AddPart();
    const std::int32_t count = points->GetNumParts() > 0 ? points->GetPartSize(0) : 0;
    std::int32_t next = 0;
    for (; next + 2 < count; next += 2) {
      const TGIS_Point3D p1 = points->GetPoint3D(0, next);
      const TGIS_Point3D p2 = points->GetPoint3D(0, next + 1);
      const TGIS_Point3D p3 = points->GetPoint3D(0, next + 2);
      std::vector<TGIS_Point3D> stroke{p1, p2, p3};
      if (GisCircleThroughPoints3D(p1, p2, p3).Success)
        stroke = GisCircularArcPoints(p1, p2, p3);
      for (std::size_t i = next == 0 ? 0 : 1; i < stroke.size(); ++i)
        work.AddPoint3D(stroke[i]);
    }
    for (std::int32_t i = next == 0 ? 0 : next + 1; i < count; ++i)
      work.AddPoint3D(points->GetPoint3D(0, i));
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
      GmlNode outer = GmlChild(node, "outerBoundaryIs");
      if (!outer)
        outer = GmlChild(node, "exterior");
      if (outer)
        readBoundary(outer, work, depth);
      ForGmlChildren(node, {"innerBoundaryIs", "interior"}, [&](GmlNode inner) { readBoundary(inner, work, depth); });
      break;
    }
    case GmlRule::LineString:
    case GmlRule::SimpleCoordinates:
      work.AddPart();
      coordinates(node, work);
      break;
    case GmlRule::Point:
      // A point's part is its one vertex: opened before the coordinates are known, it would be 0,0.
      coordinates(node, work);
      break;
    case GmlRule::CurveArc:
      readCurveArc(node, work);
      break;
    case GmlRule::Box:
      readBox(node, work);
      break;
    case GmlRule::MultiSurface:
      ForGmlChildren(node, {"polygonMember", "surfaceMember", "surfaceMembers"},
                     [&](GmlNode member) { appendSurfaceMembers(member, work, depth + 1); });
      break;
    case GmlRule::MultiPoint:
      ForGmlChildren(node, {"pointMember"}, [&](GmlNode member) {
        work.AddPart();
        if (GmlNode point = GmlChild(member, "Point"))
          coordinates(point, work);
      });
      ForGmlChildren(node, {"pointMembers"}, [&](GmlNode members) {
        ForGmlChildren(members, {"Point"}, [&](GmlNode point) {
          work.AddPart();
          coordinates(point, work);
        });
      });
      break;
    case GmlRule::MultiLineString:
      ForGmlChildren(node, {"lineStringMember"}, [&](GmlNode member) {
        ForGmlChildren(member, {}, [&](GmlNode child) {
          work.AddPart();
          if (GmlNameIs(child, "LineString"))
            coordinates(child, work);
        });
      });
      break;
    case GmlRule::MultiCurve:
      work.AddPart();
      ForGmlChildren(node, {"curveMember", "curveMembers"},
                     [&](GmlNode member) { appendChildrenOf(member, work, depth); });
      break;
    case GmlRule::Curve:
      if (GmlNode segments = GmlChild(node, "segments"))
        ForGmlChildren(segments, {"LineStringSegment", "Arc", "ArcString", "Circle"},
                       [&](GmlNode segment) { joinRead(segment, work, depth); });
      break;
    case GmlRule::MultiGeometry:
      ForGmlChildren(node, {"geometryMember", "geometryMembers"}, [&](GmlNode member) {
        ForGmlChildren(member, {}, [&](GmlNode child) {
          GmlShapePtr shape = ReadFinished(child, depth + 1);
          if (shape)
            static_cast<TGIS_ShapeComplex &>(work).AddShape(std::move(shape));
        });
      });
      break;
    case GmlRule::Ring:
      ForGmlChildren(node, {"curveMember", "curveMembers"}, [&](GmlNode member) {
        ForGmlChildren(member, {}, [&](GmlNode curve) { joinRead(curve, work, depth); });
      });
      break;
    case GmlRule::DirectedEdge: {
      work.AddPart();
      GmlNode property = GmlChild(GmlChild(node, "Edge"), "curveProperty");
      GmlNode curve = GmlChild(property, "LineString");
      if (!curve)
        curve = GmlChild(property, "Curve");
      if (curve)
        appendRead(curve, work, depth);
      break;
    }
    case GmlRule::TopoCurve:
      ForGmlChildren(node, {"directedEdge"}, [&](GmlNode edge) { appendRead(edge, work, depth); });
      break;
    case GmlRule::Surface: {
      GmlNode patches = GmlChild(node, "patches");
      if (!patches)
        patches = GmlChild(node, "polygonPatches");
      if (!patches)
        patches = GmlChild(node, "trianglePatches");
      ForGmlChildren(patches, {"PolygonPatch", "Triangle", "Rectangle"},
                     [&](GmlNode patch) { appendRead(patch, work, depth); });
      break;
    }
    case GmlRule::TriangulatedSurface: {
      GmlNode patches = GmlChild(node, "trianglePatches");
      if (!patches)
        patches = GmlChild(node, "patches");
      ForGmlChildren(patches, {"Triangle"}, [&](GmlNode patch) { appendRead(patch, work, depth); });
      break;
    }
    case GmlRule::Solid:
      appendChildrenOf(GmlChild(node, "exterior"), work, depth);
      break;
    case GmlRule::OrientableSurface:
      appendChildrenOf(GmlChild(node, "baseSurface"), work, depth);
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
  return GmlGeometryReader(layer, uid).ReadFinished(first, 0);
}

} // namespace

int GisGMLReadCoordinates(const _xmlNode *element, TGIS_Shape &shape, int srsDimension, bool northFirst)
{
  if (GmlNode coordinates = GmlChild(element, "coordinates")) {
    GmlCoordinateSeparators separators;
    separators.Values = GmlAttribute(coordinates, "cs").value_or(separators.Values);
    separators.Tuples = GmlAttribute(coordinates, "ts").value_or(separators.Tuples);
    separators.Decimal = GmlAttribute(coordinates, "decimal").value_or(separators.Decimal);
    if (separators.Values.isEmpty() || separators.Tuples.isEmpty() || separators.Decimal.isEmpty())
      RaiseGmlFault(coordinates, QStringLiteral("an empty separator"));
    const QString text = GmlText(coordinates);
    if (separators.AreDefault())
      return ReadGmlCoordinatesText(coordinates, text, shape, northFirst);
    return ReadGmlCoordinatesWith(coordinates, text, separators, shape, northFirst);
  }
  if (GmlNode posList = GmlChild(element, "posList")) {
    const int own = GmlSrsDimension(posList);
    const int count = own > 0 ? own : srsDimension >= 2 && srsDimension <= 4 ? srsDimension : 2;
    const QString text = GmlText(posList);
    AddGmlVertexGroups(posList, shape, SplitGmlValues(text, true), count, northFirst);
    return count;
  }
  int count = 2;
  bool anyPos = false;
  ForGmlChildren(element, {"pos"}, [&](GmlNode pos) {
    anyPos = true;
    const QString text = GmlText(pos);
    const std::vector<QStringView> values = SplitGmlValues(text, true);
    if (values.empty())
      return;
    if (values.size() < 2)
      RaiseGmlFault(pos, QStringLiteral("one value does not make a coordinate"));
    count = int(std::min<std::size_t>(values.size(), 4));
    AddGmlVertex(shape, values, 0, count, northFirst);
  });
  if (anyPos)
    return count;
  ForGmlChildren(element, {"coord"}, [&](GmlNode coord) {
    GmlNode x = GmlChild(coord, "X");
    GmlNode y = GmlChild(coord, "Y");
    GmlNode z = GmlChild(coord, "Z");
    if (!x || !y)
      return;
    if (northFirst)
      std::swap(x, y);
    const QString xText = GmlText(x).trimmed();
    const QString yText = GmlText(y).trimmed();
    if (z) {
      const QString zText = GmlText(z).trimmed();
      shape.AddPoint3D(TGIS_Point3D{GmlNumber(xText), GmlNumber(yText), GmlNumber(zText), 0});
      count = 3;
    } else {
      shape.AddPoint(TGIS_Point{GmlNumber(xText), GmlNumber(yText)});
      count = 2;
    }
  });
  return count;
}

std::unique_ptr<TGIS_Shape> GisShapeFromGML(QStringView text, TGIS_LayerVector *layer, std::int32_t uid)
{
  try {
    return ReadGmlDocument(text, layer, uid);
  } catch (const Exception &inner) {
    throw EGIS_Exception(GisLocalizedText(GIS_RSX_ERR_UNSUPPORTEDGML), inner, QString(), 0);
  }
}
