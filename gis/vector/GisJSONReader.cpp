#include "gis/vector/GisJSONReader.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/vector/GisGeometryParseError.h"
#include "gis/vector/GisGeometryReading.h"
#include "gis/vector/GisJSONTextPosition.h"
#include "gis/vector/GisShapeComplex.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>

namespace {

// A value the reader cannot take (a position cut short or holding a string, collections too deep),
// with the path that leads to it in the text.
struct JsonGeometryRefused
{
  std::vector<TGIS_JSONStep> Path;
  QString Reason;
};

enum class JsonKind
{
  Point,
  MultiPoint,
  LineString,
  MultiLineString,
  Polygon,
  MultiPolygon,
  Collection,
};

struct JsonTypeRow
{
  const char *Name;
  JsonKind Kind;
  TGIS_ShapeType ShapeType;
};

constexpr JsonTypeRow JsonTypeTable[] = {
  {"Point", JsonKind::Point, gisShapeTypePoint},
  {"MultiPoint", JsonKind::MultiPoint, gisShapeTypeMultiPoint},
  {"LineString", JsonKind::LineString, gisShapeTypeArc},
  {"MultiLineString", JsonKind::MultiLineString, gisShapeTypeArc},
  {"Polygon", JsonKind::Polygon, gisShapeTypePolygon},
  {"MultiPolygon", JsonKind::MultiPolygon, gisShapeTypePolygon},
  {"GeometryCollection", JsonKind::Collection, gisShapeTypeComplex},
};

// How many values a position gives the shape: 2 to 4 (the values past the fourth are left out);
// 0 for a value that is no position of at least two.
int JsonPositionWidth(const QJsonValue &position)
{
  if (!position.isArray())
    return 0;
  const qsizetype size = position.toArray().size();
  return size < 2 ? 0 : int(std::min<qsizetype>(size, 4));
}

// The widest position `levels` deep inside the arrays; 0 when there is none. A shape takes the
// widest dimension any of its positions has, the others getting Z (and M) 0: a Z given only from
// the second position on is kept, not dropped for the first position's two values.
int WidestJsonPosition(const QJsonValue &value, int levels)
{
  if (levels == 0)
    return JsonPositionWidth(value);
  if (!value.isArray())
    return 0;
  int widest = 0;
  const QJsonArray array = value.toArray();
  for (const QJsonValue &element : array)
    widest = std::max(widest, WidestJsonPosition(element, levels - 1));
  return widest;
}

TGIS_DimensionType JsonDimensionOfWidth(int width)
{
  return width == 4 ? gisDimensionXYZM : width == 3 ? gisDimensionXYZ : gisDimensionXY;
}

class JsonGeometryReader
{
public:
  JsonGeometryReader(TGIS_LayerVector *layer, std::int32_t uid) : layer(layer), uid(uid) {}

  std::unique_ptr<TGIS_Shape> Read(const QJsonValue &value, int depth)
  {
    if (depth > GisMaxGeometryNesting)
      refuse(QStringLiteral("geometry collections nest deeper than %1 levels").arg(GisMaxGeometryNesting));
    const QJsonObject object = value.toObject();
    const auto typeMember = object.constFind(QLatin1String("type"));
    if (typeMember == object.constEnd())
      return nullptr;
    const QString type = typeMember->toString();
    for (const JsonTypeRow &row : JsonTypeTable) {
      if (type == QLatin1String(row.Name))
        return readKind(object, row, depth);
    }
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_UNSUPPORTEDJSON), type, 0);
  }

private:
  TGIS_LayerVector *layer;
  std::int32_t uid;
  // The way from the text's object to the value being read.
  std::vector<TGIS_JSONStep> path;

  // One step further down the path while it lives.
  class Step
  {
  public:
    Step(std::vector<TGIS_JSONStep> &path, TGIS_JSONStep step) : path(path) { path.push_back(std::move(step)); }
    ~Step() { path.pop_back(); }
    Step(const Step &) = delete;
    Step &operator=(const Step &) = delete;

  private:
    std::vector<TGIS_JSONStep> &path;
  };

  Step member(const char *name) { return Step(path, TGIS_JSONStep{QLatin1String(name), 0}); }
  Step element(qsizetype index) { return Step(path, TGIS_JSONStep{QString(), std::int32_t(index)}); }

  [[noreturn]] void refuse(const QString &reason) const { throw JsonGeometryRefused{path, reason}; }

  // A position is an array of two to four numbers (more are left out); anything else is refused,
  // never read as 0, 0.
  void addPosition(TGIS_Shape &shape, const QJsonValue &position)
  {
    if (!position.isArray() || position.toArray().size() < 2)
      refuse(QStringLiteral("a position is an array of at least two numbers"));
    const QJsonArray numbers = position.toArray();
    double values[4] = {0, 0, 0, 0};
    for (qsizetype i = 0; i < numbers.size(); ++i) {
      if (!numbers.at(i).isDouble()) {
        const Step at = element(i);
        refuse(QStringLiteral("a coordinate is a number"));
      }
      if (i < 4)
        values[i] = numbers.at(i).toDouble();
    }
    if (shape.Dimension() == gisDimensionXY)
      shape.AddPointUnconditional(TGIS_Point{values[0], values[1]});
    else
      shape.AddPointUnconditional3D(TGIS_Point3D{values[0], values[1], values[2], values[3]});
  }

  // The array a list must be: anything else in its place is refused, never read as no list.
  QJsonArray listOf(const QJsonValue &value, const char *what)
  {
    if (!value.isArray())
      refuse(QStringLiteral("%1 is an array").arg(QLatin1String(what)));
    return value.toArray();
  }

  // One part holding the positions of the array; an empty array adds no part. A line of one
  // position is refused: no line runs from it, and doubling it would make up a vertex.
  void addPart(TGIS_Shape &shape, const QJsonValue &positions, bool line)
  {
    const QJsonArray array = listOf(positions, line ? "a line" : "a ring");
    if (line && array.size() == 1)
      refuse(QStringLiteral("a line has at least two positions"));
    if (array.isEmpty())
      return;
    shape.AddPart();
    for (qsizetype i = 0; i < array.size(); ++i) {
      const Step at = element(i);
      addPosition(shape, array.at(i));
    }
  }

  void addParts(TGIS_Shape &shape, const QJsonValue &lists, bool lines)
  {
    const QJsonArray array = listOf(lists, lines ? "a list of lines" : "a polygon");
    for (qsizetype i = 0; i < array.size(); ++i) {
      const Step at = element(i);
      addPart(shape, array.at(i), lines);
    }
  }

  std::unique_ptr<TGIS_Shape> finished(std::unique_ptr<TGIS_Shape> shape)
  {
    shape->Unlock();
    return shape;
  }

  std::unique_ptr<TGIS_Shape> readKind(const QJsonObject &object, const JsonTypeRow &row, int depth)
  {
    if (row.Kind == JsonKind::Collection)
      return readCollection(object, depth);
    const auto coordinatesMember = object.constFind(QLatin1String("coordinates"));
    if (coordinatesMember == object.constEnd())
      return nullptr;
    const QJsonValue coordinates = *coordinatesMember;
    // Coordinates that are null or no array, a point without a position and a polygon without a
    // ring give no shape; an empty list of anything else is an empty shape of the kind.
    if (!coordinates.isArray() ||
        ((row.Kind == JsonKind::Point || row.Kind == JsonKind::Polygon) && coordinates.toArray().isEmpty()))
      return nullptr;
    // How deep the first position lies in each kind's coordinates.
    int positionDepth = 0;
    switch (row.Kind) {
    case JsonKind::MultiPoint:
    case JsonKind::LineString:
      positionDepth = 1;
      break;
    case JsonKind::MultiLineString:
    case JsonKind::Polygon:
      positionDepth = 2;
      break;
    case JsonKind::MultiPolygon:
      positionDepth = 3;
      break;
    default:
      break;
    }
    const int widest = WidestJsonPosition(coordinates, positionDepth);
    TGIS_DimensionType dim = JsonDimensionOfWidth(widest);
    if (row.Kind == JsonKind::MultiPolygon && widest == 0)
      dim = gisDimensionXYZM;
    std::unique_ptr<TGIS_Shape> shape = GisNewReadShape(row.ShapeType, dim, layer, uid);
    const Step inCoordinates = member("coordinates");
    const QJsonArray list = coordinates.toArray();
    switch (row.Kind) {
    case JsonKind::Point:
      shape->AddPart();
      addPosition(*shape, coordinates);
      break;
    case JsonKind::MultiPoint:
      for (qsizetype i = 0; i < list.size(); ++i) {
        const Step at = element(i);
        shape->AddPart();
        addPosition(*shape, list.at(i));
      }
      break;
    case JsonKind::LineString:
      addPart(*shape, coordinates, true);
      break;
    case JsonKind::MultiLineString:
    case JsonKind::Polygon:
      addParts(*shape, coordinates, row.Kind == JsonKind::MultiLineString);
      break;
    case JsonKind::MultiPolygon:
      for (qsizetype i = 0; i < list.size(); ++i) {
        const Step at = element(i);
        addParts(*shape, list.at(i), false);
      }
      break;
    case JsonKind::Collection:
      break;
    }
    return finished(std::move(shape));
  }

  // The collection takes the dimension its members hold (Z where any has Z), as a GEOMETRYCOLLECTION
  // of well-known text does.
  std::unique_ptr<TGIS_Shape> readCollection(const QJsonObject &object, int depth)
  {
    const Step inGeometries = member("geometries");
    const QJsonArray members = object.value(QLatin1String("geometries")).toArray();
    std::vector<std::unique_ptr<TGIS_Shape>> shapes;
    for (qsizetype i = 0; i < members.size(); ++i) {
      const Step at = element(i);
      if (std::unique_ptr<TGIS_Shape> memberShape = Read(members.at(i), depth + 1))
        shapes.push_back(std::move(memberShape));
    }
    return GisNewReadCollection(std::move(shapes), layer, uid);
  }
};

// The 1-based character position of a byte offset into the UTF-8 form of the text.
std::int64_t JsonCharacterPosition(const QByteArray &utf8, qsizetype offset)
{
  return QString::fromUtf8(utf8.left(offset)).size() + 1;
}

} // namespace

TGIS_DimensionType GisJSONCoordDimension(const QJsonValue &position)
{
  if (!position.isArray())
    return gisDimensionUnknown;
  switch (position.toArray().size()) {
  case 2:
    return gisDimensionXY;
  case 3:
    return gisDimensionXYZ;
  case 4:
    return gisDimensionXYZM;
  default:
    return gisDimensionUnknown;
  }
}

std::unique_ptr<TGIS_Shape> GisShapeFromJSON(QStringView text, TGIS_LayerVector *layer, std::int32_t uid)
{
  const QByteArray utf8 = text.toUtf8();
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
  if (error.error != QJsonParseError::NoError)
    GisRaiseGeometryParseError(JsonCharacterPosition(utf8, error.offset), Exception(error.errorString()));
  if (!document.isObject())
    return nullptr;
  try {
    return JsonGeometryReader(layer, uid).Read(QJsonValue(document.object()), 0);
  } catch (const JsonGeometryRefused &refused) {
    GisRaiseGeometryParseError(GisJSONValuePosition(utf8, refused.Path), Exception(refused.Reason));
  }
}
