#include "gis/vector/GisWKTReader.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/vector/GisCircularArc.h"
#include "gis/vector/GisGeometryParseError.h"
#include "gis/vector/GisGeometryReading.h"
#include "gis/vector/GisNumberText.h"
#include "gis/vector/GisShapeComplex.h"

#include <QString>

#include <vector>

namespace {


enum class WktKind
{
  Point,
  MultiPoint,
  LineString,
  MultiLineString,
  Polygon,
  MultiPolygon,
  Collection,
  CircularString,
  CompoundCurve,
  CurvePolygon,
  MultiCurve,
  MultiSurface,
};

// Every keyword has its Z, M and ZM forms.
struct WktKeywordRow
{
  const char *Name;
  WktKind Kind;
};

constexpr WktKeywordRow WktKeywordTable[] = {
  {"POINT", WktKind::Point},
  {"MULTIPOINT", WktKind::MultiPoint},
  {"LINESTRING", WktKind::LineString},
  {"MULTILINESTRING", WktKind::MultiLineString},
  {"POLYGON", WktKind::Polygon},
  {"MULTIPOLYGON", WktKind::MultiPolygon},
  {"GEOMETRYCOLLECTION", WktKind::Collection},
  {"CIRCULARSTRING", WktKind::CircularString},
  {"COMPOUNDCURVE", WktKind::CompoundCurve},
  {"CURVEPOLYGON", WktKind::CurvePolygon},
  {"MULTICURVE", WktKind::MultiCurve},
  {"MULTISURFACE", WktKind::MultiSurface},
};

struct WktDimensionSuffix
{
  const char *Text;
  TGIS_DimensionType Dimension;
};

constexpr WktDimensionSuffix WktDimensionSuffixes[] = {
  {"", gisDimensionUnknown},
  {"Z", gisDimensionXYZ},
  {"M", gisDimensionXYM},
  {"ZM", gisDimensionXYZM},
};

struct WktKeyword
{
  QString Text;  // upper-cased, with its dimension suffix
  WktKind Kind;
  TGIS_DimensionType Dimension;
  bool Empty;
};

// The reading stopped at the current position for a reason the position tells.
struct WktSyntaxStop
{
};

// ";" is no blank: it ends the SRID prefix and nothing else, so that "0 0;1 1" cannot read as one
// tuple of four coordinates.
bool IsBlank(char16_t c)
{
  return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ';
}

bool EndsWord(char16_t c)
{
  // ")" too, so that a member "POINT EMPTY)" closing a collection reads as EMPTY.
  return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ' || c == u'(' || c == u',' || c == u'=' || c == u')';
}

bool EndsNumber(char16_t c)
{
  return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ' || c == u')' || c == u',' || c == u';';
}

bool EqualsAscii(QStringView text, const char *ascii)
{
  qsizetype i = 0;
  for (; ascii[i]; ++i) {
    if (i >= text.size() || text[i].unicode() != char16_t(ascii[i]))
      return false;
  }
  return i == text.size();
}

// The shape being filled and the dimension its tuples are read in (open until the first tuple
// of a plain keyword decides).
struct WktTarget
{
  TGIS_Shape &Shape;
  TGIS_DimensionType Dimension;
};

class WktReader
{
public:
  WktReader(QStringView text, TGIS_LayerVector *layer, std::int32_t uid)
      : text(text.utf16()), length(text.size()), layer(layer), uid(uid)
  {
  }

  std::unique_ptr<TGIS_Shape> Read()
  {
    try {
      std::unique_ptr<TGIS_Shape> shape = readGeometry(0);
      shape->Unlock();
      return shape;
    } catch (const WktSyntaxStop &) {
      GisRaiseGeometryParseError(pos + 1);
    } catch (const Exception &failure) {
      GisRaiseGeometryParseError(pos + 1, failure);
    }
  }

private:
  const char16_t *text;
  qsizetype length;
  qsizetype pos = 0;
  TGIS_LayerVector *layer;
  std::int32_t uid;
  bool sridSeen = false;

  [[noreturn]] static void stop() { throw WktSyntaxStop{}; }

  void skipBlanks()
  {
    while (pos < length && IsBlank(text[pos]))
      ++pos;
  }

  // The next word upper-cased (letters a to z only) into word.
  void readWord(QString &word)
  {
    skipBlanks();
    const qsizetype start = pos;
    while (pos < length && !EndsWord(text[pos]))
      ++pos;
    for (qsizetype i = start; i < pos; ++i) {
      const char16_t c = text[i];
      word.append(QChar(c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c));
    }
  }

  // A missing number is a fault at the character found in its place, never a 0.
  double readNumber()
  {
    skipBlanks();
    const qsizetype start = pos;
    while (pos < length && !EndsNumber(text[pos]))
      ++pos;
    if (pos >= length || pos == start)
      stop();
    double value;
    if (!GisParseNumberText(QStringView(text + start, pos - start), value)) {
      pos = start;
      stop();
    }
    return value;
  }

  void expectOpening()
  {
    skipBlanks();
    if (pos >= length || text[pos] != u'(')
      stop();
    ++pos;
  }

  void expectClosing()
  {
    skipBlanks();
    if (pos >= length || text[pos] != u')')
      stop();
    ++pos;
  }

  bool atOpening()
  {
    skipBlanks();
    return pos < length && text[pos] == u'(';
  }

  // At "(" followed by another "(": a list of tuple lists rather than of tuples.
  bool startsListOfLists()
  {
    const qsizetype at = pos;
    ++pos;
    const bool nested = atOpening();
    pos = at;
    return nested;
  }

  // Passes the word EMPTY (any case) standing for a member without coordinates; false, with
  // nothing passed, when another text stands there.
  bool passEmpty()
  {
    skipBlanks();
    constexpr char empty[] = "EMPTY";
    const qsizetype size = qsizetype(sizeof empty - 1);
    if (length - pos < size)
      return false;
    for (qsizetype i = 0; i < size; ++i) {
      const char16_t c = text[pos + i];
      if ((c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c) != char16_t(empty[i]))
        return false;
    }
    if (pos + size < length && !EndsWord(text[pos + size]))
      return false;
    pos += size;
    return true;
  }

  // After a list item: true at the closing ")", false at the separator ","; anything else is a
  // fault there (a coordinate too many, a foreign separator).
  bool passSeparatorOrClosing()
  {
    skipBlanks();
    if (pos >= length || (text[pos] != u')' && text[pos] != u','))
      stop();
    return text[pos++] == u')';
  }

  bool atTupleEnd()
  {
    skipBlanks();
    return pos < length && (text[pos] == u')' || text[pos] == u',');
  }

  // A coordinate the keyword declares (Z or M): one left out at the tuple's end reads as 0, as
  // "POINT Z (1 2)" is commonly written; any other missing number stays a fault.
  double readDeclaredCoordinate() { return atTupleEnd() ? 0 : readNumber(); }

  [[noreturn]] void raiseUnsupported(const QString &keyword) const
  {
    throw EGIS_Exception(GisLocalizedText(sridSeen ? GIS_RS_ERR_UNSUPPORTEDEWKT : GIS_RS_ERR_UNSUPPORTEDWKT), keyword, 0);
  }

  WktKeyword readKeyword()
  {
    QString keyword;
    readWord(keyword);
    if (pos >= length)
      stop();
    bool empty = false;
    if (text[pos] == u'=') {
      ++pos;
    } else if (text[pos] != u'(') {
      // Only the dimension words and EMPTY may stand between a keyword and its body: any other
      // word (XYM, "M Z", a typing slip) would otherwise be passed over and the values read in
      // another dimension than the writer meant.
      const qsizetype wordStart = (skipBlanks(), pos);
      QString next;
      readWord(next);
      if (next == QLatin1String("EMPTY")) {
        empty = true;
      } else if (next == QLatin1String("Z") || next == QLatin1String("M") || next == QLatin1String("ZM")) {
        keyword += next;
        skipBlanks();
        if (pos < length && text[pos] != u'(') {
          const qsizetype afterStart = pos;
          QString after;
          readWord(after);
          if (after != QLatin1String("EMPTY"))
            refuseWordAfter(afterStart, after, keyword);
          empty = true;
        }
      } else if (!next.isEmpty()) {
        refuseWordAfter(wordStart, next, keyword);
      }
    }
    if (!sridSeen && keyword == QLatin1String("SRID")) {
      readNumber();
      skipBlanks();
      if (pos >= length || text[pos] != u';')
        stop();
      ++pos;
      sridSeen = true;
      return readKeyword();
    }
    for (const WktKeywordRow &row : WktKeywordTable) {
      const qsizetype nameLength = qsizetype(std::char_traits<char>::length(row.Name));
      if (keyword.size() < nameLength || !EqualsAscii(QStringView(keyword).left(nameLength), row.Name))
        continue;
      const QStringView suffix = QStringView(keyword).mid(nameLength);
      for (const WktDimensionSuffix &form : WktDimensionSuffixes) {
        if (EqualsAscii(suffix, form.Text))
          return WktKeyword{keyword, row.Kind, form.Dimension, empty};
      }
    }
    raiseUnsupported(keyword);
  }

  TGIS_Point3D readTuple(WktTarget &target)
  {
    TGIS_Point3D point{readNumber(), readNumber(), 0, 0};
    switch (target.Dimension) {
    case gisDimensionXYZ:
      point.Z = readDeclaredCoordinate();
      break;
    case gisDimensionXYM:
      point.M = readDeclaredCoordinate();
      break;
    case gisDimensionXYZM:
      point.Z = readDeclaredCoordinate();
      point.M = readDeclaredCoordinate();
      break;
    case gisDimensionXY:
      break;
    default: {
      TGIS_DimensionType dimension = gisDimensionXY;
      if (!atTupleEnd()) {
        point.Z = readNumber();
        dimension = gisDimensionXYZ;
        if (!atTupleEnd()) {
          point.M = readNumber();
          dimension = gisDimensionXYZM;
        }
      }
      GisRedimensionReadShape(target.Shape, dimension);
      target.Dimension = dimension;
      break;
    }
    }
    return point;
  }

  // A "(" list of tuples; each tuple goes to the sink. With startsPart the first tuple opens a part.
  template <class Sink>
  void readTupleList(WktTarget &target, bool startsPart, Sink &&sink)
  {
    expectOpening();
    if (startsPart)
      target.Shape.AddPart();
    do {
      sink(readTuple(target));
    } while (!passSeparatorOrClosing());
  }

  static void addUnconditional(WktTarget &target, const TGIS_Point3D &point)
  {
    if (target.Dimension == gisDimensionXY)
      target.Shape.AddPointUnconditional(TGIS_Point{point.X, point.Y});
    else
      target.Shape.AddPointUnconditional3D(point);
  }

  void readPartList(WktTarget &target)
  {
    readTupleList(target, true, [&target](const TGIS_Point3D &point) { addUnconditional(target, point); });
  }

  // Parts in parentheses, EMPTY ones left out. A polygon's rings after an EMPTY exterior are read
  // and dropped: holes without an exterior bound nothing.
  void readListOfParts(WktTarget &target, bool rings)
  {
    expectOpening();
    bool exteriorEmpty = false;
    bool first = true;
    do {
      if (passEmpty())
        exteriorEmpty = exteriorEmpty || (rings && first);
      else if (exteriorEmpty)
        skipTupleList(target.Dimension);
      else
        readPartList(target);
      first = false;
    } while (!passSeparatorOrClosing());
  }

  // A "(" list of tuples read for its syntax alone.
  void skipTupleList(TGIS_DimensionType dimension)
  {
    std::unique_ptr<TGIS_Shape> scratch = GisNewReadShape(gisShapeTypeArc, dimension, nullptr, -1);
    WktTarget target{*scratch, dimension};
    readTupleList(target, true, [](const TGIS_Point3D &) {});
  }

  // Both forms: MULTIPOINT ((1 2),(3 4)) of Simple Features 1.2, and the older MULTIPOINT (1 2,3 4);
  // the first member says which, and the others keep to it. All points go into one part.
  void readMultiPoint(WktTarget &target)
  {
    expectOpening();
    skipBlanks();
    const qsizetype first = pos;
    const bool parenthesized = atOpening() || passEmpty();
    pos = first;
    bool started = false;
    do {
      if (parenthesized && passEmpty())
        continue;
      if (!started)
        target.Shape.AddPart();
      started = true;
      if (parenthesized)
        expectOpening();
      addUnconditional(target, readTuple(target));
      if (parenthesized)
        expectClosing();
    } while (!passSeparatorOrClosing());
  }

  [[noreturn]] void refuseWordAfter(qsizetype at, const QString &word, const QString &keyword)
  {
    refuseAt(at, QStringLiteral("\"%1\" after %2 is none of Z, M, ZM and EMPTY").arg(word.left(40), keyword));
  }

  // A refusal of what starts at a position: the reading is reported as stopped there.
  [[noreturn]] void refuseAt(qsizetype at, const QString &reason)
  {
    pos = at;
    throw Exception(reason);
  }

  std::vector<TGIS_Point3D> readCurveTuples(WktTarget &target)
  {
    std::vector<TGIS_Point3D> points;
    readTupleList(target, false, [&points](const TGIS_Point3D &point) { points.push_back(point); });
    return points;
  }

  // Curve vertices as read, from the first one on, into the last part.
  static void addCurvePoints(WktTarget &target, const std::vector<TGIS_Point3D> &points, std::size_t from)
  {
    for (std::size_t i = from; i < points.size(); ++i)
      addUnconditional(target, points[i]);
  }

  // The densified arcs of a circular string, each starting where the one before ends (the shared
  // point once). Its points are three, five, seven ...: any other count leaves a control point
  // without its arc, and is refused rather than dropped.
  std::vector<TGIS_Point3D> readCircularString(WktTarget &target)
  {
    skipBlanks();
    const qsizetype start = pos;
    const std::vector<TGIS_Point3D> points = readCurveTuples(target);
    if (points.size() < 3 || points.size() % 2 == 0)
      refuseAt(start, QStringLiteral("a circular string has 3, 5, 7 ... points, not %1").arg(points.size()));
    return GisCircularStringPoints(points, false);
  }

  // Segments of lines and circular strings, each starting where the one before ends; they make one
  // line, the shared points once. A segment starting elsewhere is refused, not joined by a made-up
  // stretch.
  void readCompoundCurve(WktTarget &target)
  {
    expectOpening();
    bool first = true;
    TGIS_Point3D end{0, 0, 0, 0};
    do {
      skipBlanks();
      const qsizetype start = pos;
      std::vector<TGIS_Point3D> segment;
      if (pos < length && text[pos] == u'(') {
        segment = readCurveTuples(target);
      } else {
        const WktKeyword keyword = readKeyword();
        if (keyword.Kind != WktKind::CircularString)
          raiseUnsupported(keyword.Text);
        if (!keyword.Empty)
          segment = readCircularString(target);
      }
      if (segment.empty())
        continue;
      if (!first && (segment.front().X != end.X || segment.front().Y != end.Y))
        refuseAt(start, QStringLiteral("a compound curve's segment does not start where the one before it ends"));
      addCurvePoints(target, segment, first ? 0 : 1);
      end = segment.back();
      first = false;
    } while (!passSeparatorOrClosing());
  }

  // The members of a MULTICURVE, CURVEPOLYGON or MULTISURFACE (the container). A MULTISURFACE
  // member in parentheses is a polygon's rings, "((...))", or a lone ring; EMPTY members of the
  // multi kinds are left out.
  void readCurveMembers(WktTarget &target, int depth, WktKind container)
  {
    if (depth > GisMaxGeometryNesting)
      stop();
    expectOpening();
    do {
      if (container != WktKind::CurvePolygon && passEmpty())
        continue;
      skipBlanks();
      if (pos < length && text[pos] == u'(') {
        if (container == WktKind::MultiSurface && startsListOfLists()) {
          readListOfParts(target, true);
          continue;
        }
        target.Shape.AddPart();
        addCurvePoints(target, readCurveTuples(target), 0);
        continue;
      }
      const WktKeyword member = readKeyword();
      switch (member.Kind) {
      case WktKind::CircularString:
        target.Shape.AddPart();
        if (!member.Empty)
          addCurvePoints(target, readCircularString(target), 0);
        break;
      case WktKind::CompoundCurve:
        target.Shape.AddPart();
        if (!member.Empty)
          readCompoundCurve(target);
        break;
      case WktKind::CurvePolygon:
        if (!member.Empty)
          readCurveMembers(target, depth + 1, WktKind::CurvePolygon);
        break;
      default:
        raiseUnsupported(member.Text);
      }
    } while (!passSeparatorOrClosing());
  }

  static TGIS_ShapeType ShapeTypeOf(WktKind kind)
  {
    switch (kind) {
    case WktKind::Point:
      return gisShapeTypePoint;
    case WktKind::MultiPoint:
      return gisShapeTypeMultiPoint;
    case WktKind::LineString:
    case WktKind::MultiLineString:
    case WktKind::CircularString:
    case WktKind::CompoundCurve:
    case WktKind::MultiCurve:
      return gisShapeTypeArc;
    case WktKind::Polygon:
    case WktKind::MultiPolygon:
    case WktKind::CurvePolygon:
    case WktKind::MultiSurface:
      return gisShapeTypePolygon;
    case WktKind::Collection:
      return gisShapeTypeComplex;
    }
    return gisShapeTypeUnknown;
  }

  // Members in their own keywords, all of the collection's dimension; a plain keyword takes the
  // first member's that has coordinates. Empty members have no coordinates to disagree with and
  // take the collection's dimension.
  void readCollectionMembers(TGIS_ShapeComplex &complex, TGIS_DimensionType dimension, int depth)
  {
    const bool declared = dimension != gisDimensionUnknown;
    std::vector<std::unique_ptr<TGIS_Shape>> members;
    expectOpening();
    do {
      std::unique_ptr<TGIS_Shape> member = readGeometry(depth + 1);
      member->Unlock();
      if (!GisReadShapeHasNoVertex(*member)) {
        if (dimension == gisDimensionUnknown)
          dimension = member->Dimension();
        else if (member->Dimension() != dimension)
          throw EGIS_Exception(GisLocalizedText(GIS_RSX_ERR_MIXEDDIMENSIONALITY), QString(), 0);
      }
      members.push_back(std::move(member));
    } while (!passSeparatorOrClosing());
    if (!declared)
      GisRedimensionReadShape(complex, dimension);
    for (std::unique_ptr<TGIS_Shape> &member : members) {
      if (member->Dimension() != dimension) {
        member = GisNewReadShape(member->ShapeType(), dimension, layer, uid);
        member->Unlock();
      }
      complex.AddShape(std::move(member));
    }
  }

  std::unique_ptr<TGIS_Shape> readGeometry(int depth)
  {
    if (depth > GisMaxGeometryNesting)
      stop();
    const WktKeyword keyword = readKeyword();
    std::unique_ptr<TGIS_Shape> shape = GisNewReadShape(ShapeTypeOf(keyword.Kind), keyword.Dimension, layer, uid);
    if (!shape)
      raiseUnsupported(keyword.Text);
    if (keyword.Empty)
      return shape;
    WktTarget target{*shape, keyword.Dimension};
    switch (keyword.Kind) {
    case WktKind::Point:
    case WktKind::LineString:
      readPartList(target);
      break;
    case WktKind::MultiPoint:
      readMultiPoint(target);
      break;
    case WktKind::MultiLineString:
      readListOfParts(target, false);
      break;
    case WktKind::Polygon:
      readListOfParts(target, true);
      break;
    case WktKind::MultiPolygon:
      expectOpening();
      do {
        if (!passEmpty())
          readListOfParts(target, true);
      } while (!passSeparatorOrClosing());
      break;
    case WktKind::CircularString:
      shape->AddPart();
      addCurvePoints(target, readCircularString(target), 0);
      break;
    case WktKind::CompoundCurve:
      shape->AddPart();
      readCompoundCurve(target);
      break;
    case WktKind::CurvePolygon:
    case WktKind::MultiCurve:
    case WktKind::MultiSurface:
      readCurveMembers(target, depth + 1, keyword.Kind);
      break;
    case WktKind::Collection:
      readCollectionMembers(static_cast<TGIS_ShapeComplex &>(*shape), keyword.Dimension, depth);
      break;
    }
    return shape;
  }
};

} // namespace

std::unique_ptr<TGIS_Shape> GisShapeFromEWKT(QStringView text, TGIS_LayerVector *layer, std::int32_t uid)
{
  if (text.isEmpty())
    return nullptr;
  return WktReader(text, layer, uid).Read();
}

std::unique_ptr<TGIS_Shape> GisShapeFromWKT(QStringView text, TGIS_LayerVector *layer, std::int32_t uid)
{
  return GisShapeFromEWKT(text, layer, uid);
}

std::unique_ptr<TGIS_Shape> GisTryShapeFromWKT(QStringView text)
{
  try {
    return GisShapeFromWKT(text);
  } catch (...) {
    return nullptr;
  }
}
