#include "gis/vector/GisGDOReader.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/vector/GisGDOFormat.h"
#include "gis/vector/GisGDOText.h"
#include "gis/vector/GisGeometryBytes.h"
#include "gis/vector/GisGeometryParseError.h"
#include "gis/vector/GisGeometryReading.h"
#include "gis/vector/GisShape.h"

#include <cmath>
#include <numbers>
#include <span>

namespace {

// Where a top-level collection keeps its first member's type word: after its GUID, its count and
// the member's length.
constexpr std::size_t GdoFirstMemberTypeAt = GisGdoCountedSize + GisGdoLengthSize;
// A text point's bytes between its rotation and its format byte.
constexpr std::size_t GdoTextPointUnusedSize = 26;

[[noreturn]] void RaiseUnsupportedGdoType(std::uint32_t word)
{
  throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_UNSUPPORTEDGDO), QString(), std::int32_t(word));
}

// The shape kind of a member type when it opens a top-level collection; unknown for those that
// give no shape.
TGIS_ShapeType GdoCollectionShapeType(std::uint32_t firstMember)
{
  switch (firstMember) {
  case gisGdoPoint:
  case gisGdoOrientedPoint:
  case gisGdoTextPoint:
    return gisShapeTypeMultiPoint;
  case gisGdoPolygon:
  case gisGdoBoundary:
  case gisGdoRectangle:
  case gisGdoCompositePolygon:
    return gisShapeTypePolygon;
  case gisGdoUnused:
  case gisGdoCollection:
    return gisShapeTypeUnknown;
  default:
    return GisGdoIsKnownType(firstMember) ? gisShapeTypeArc : gisShapeTypeUnknown;
  }
}

class GdoReader
{
public:
  GdoReader(std::span<const std::uint8_t> bytes, TGIS_LayerVector *layer, std::int32_t uid)
      : in(bytes), layer(layer), uid(uid)
  {
  }

  std::unique_ptr<TGIS_Shape> Read()
  {
    try {
      const TGIS_ShapeType type = topLevelShapeType();
      if (type == gisShapeTypeUnknown)
        return nullptr;
      std::unique_ptr<TGIS_Shape> shape = GisNewReadShape(type, gisDimensionXYZ, layer, uid);
      // The innermost lock level leaves the rings as read when it is lifted (a rectangle's ring
      // stays open) and only brings the box up to date.
      shape->Lock(gisLockInternal2);
      target = shape.get();
      readGeometry(0, true);
      shape->Unlock();
      shape->Lock(gisLockNone);
      if (shape->IsEmpty() || shape->GetNumPoints() == 0)
        return nullptr;
      return shape;
    } catch (const TGIS_GeometryBytesEnd &) {
      GisRaiseGeometryParseError(std::int64_t(in.Position()));
    }
  }

private:
  TGIS_GeometryByteCursor in;
  TGIS_LayerVector *layer;
  std::int32_t uid;
  TGIS_Shape *target = nullptr;
  // A member that is to start a part of its own starts it with its first vertex, so that a member
  // without any (unknown, or too short for a type) leaves no empty part behind.
  bool partRequested = false;

  std::uint32_t typeWordAt(std::size_t at)
  {
    in.SetPosition(at);
    in.Need(2);
    return in.UInt16At(at);
  }

  TGIS_ShapeType topLevelShapeType()
  {
    const std::uint32_t word = typeWordAt(0);
    switch (word) {
    case gisGdoPoint:
    case gisGdoOrientedPoint:
    case gisGdoTextPoint:
      return gisShapeTypePoint;
    case gisGdoLine:
    case gisGdoPolyline:
    case gisGdoArc:
    case gisGdoCompositePolyline:
      return gisShapeTypeArc;
    case gisGdoPolygon:
    case gisGdoBoundary:
    case gisGdoRectangle:
    case gisGdoCompositePolygon:
      return gisShapeTypePolygon;
    case gisGdoCollection: {
      in.Skip(GisGdoGuidSize);
      if (in.UInt32() == 0)
        return gisShapeTypeUnknown;
      const TGIS_ShapeType type = GdoCollectionShapeType(typeWordAt(GdoFirstMemberTypeAt));
      in.SetPosition(0);
      return type;
    }
    default:
      RaiseUnsupportedGdoType(word);
    }
  }

  // Points, lines, polylines, rectangles and arcs continue the shape's last part unless there is
  // none or their container asked for a new one; polygons always start one.
  void startPart(bool always)
  {
    if (always || partRequested || target->IsEmpty() || target->GetNumParts() == 0)
      target->AddPart();
    partRequested = false;
  }

  TGIS_Point3D readPoint()
  {
    in.Need(GisGdoPointSize);
    const std::size_t at = in.Position();
    in.Skip(GisGdoPointSize);
    return TGIS_Point3D{in.DoubleAt(at), in.DoubleAt(at + 8), in.DoubleAt(at + 16), 0};
  }

  void readPoints(std::uint32_t count)
  {
    for (std::uint32_t i = 0; i < count; ++i)
      target->AddPoint3D(readPoint());
  }

  void readTextPoint()
  {
    startPart(false);
    target->AddPoint3D(readPoint());
    const double rotation = in.Double();
    in.Skip(GdoTextPointUnusedSize);
    const std::uint8_t format = in.Byte();
    const std::uint8_t alignment = in.Byte();
    if (!GisGdoTextLabelsShape(*target, format))
      return;
    GisGdoSetTextLabelPlacement(*target, rotation, alignment);
    // The text is the label's alone: a length the bytes do not hold ends it quietly.
    if (in.Left() < 4)
      return;
    const std::int32_t length = std::int32_t(in.UInt32());
    if (length < 0 || std::size_t(length) > in.Left())
      return;
    GisGdoSetTextLabelText(*target, GisGdoTextFromBytes(in.BytesAt(in.Position(), std::size_t(length))));
    in.Skip(std::size_t(length));
  }

  void readRectangle()
  {
    startPart(false);
    const TGIS_Point3D origin = readPoint();
    const double width = in.Double();
    const double height = in.Double();
    target->AddPoint(TGIS_Point{origin.X, origin.Y});
    target->AddPoint(TGIS_Point{origin.X + width, origin.Y});
    target->AddPoint(TGIS_Point{origin.X + width, origin.Y + height});
    target->AddPoint(TGIS_Point{origin.X, origin.Y + height});
  }

  // The arc from start to end of the given radius; its centre lies left of the chord when the
  // normal points up (+Z), right of it otherwise. Stroked at the start point's height.
  void readArc()
  {
    startPart(false);
    const TGIS_Point3D s = readPoint();
    const TGIS_Point3D e = readPoint();
    const TGIS_Point3D normal = readPoint();
    const double radius = std::fabs(in.Double());
    double chord = std::hypot(e.X - s.X, e.Y - s.Y);
    if (chord == 0)
      chord = 0.001;
    const double mx = (s.X + e.X) / 2;
    const double my = (s.Y + e.Y) / 2;
    const double h = std::sqrt(std::fabs(radius * radius - chord * chord / 4));
    const bool up = normal.Z == 1;
    const double side = up ? h / chord : -h / chord;
    const TGIS_Point3D centre{mx + side * (s.Y - e.Y), my + side * (e.X - s.X), s.Z, 0};
    constexpr double fullTurn = 2 * std::numbers::pi;
    double start = -std::atan2(s.Y - centre.Y, s.X - centre.X);
    double stop = -std::atan2(e.Y - centre.Y, e.X - centre.X);
    if (up && start < 0)
      start += fullTurn;
    if (!up && stop < 0)
      stop += fullTurn;
    target->StrokeArc(centre, radius, radius, start, stop, 0);
  }

  void readMember(int depth)
  {
    const std::int32_t length = std::int32_t(in.UInt32());
    if (length < 0 || std::size_t(length) > in.Left())
      TGIS_GeometryByteCursor::Stop();
    const std::size_t start = in.Position();
    const std::size_t outerEnd = in.End();
    in.SetEnd(start + std::size_t(length));
    // Too short for a type GUID: no geometry to read.
    if (std::size_t(length) >= GisGdoGuidSize)
      readGeometry(depth + 1, false);
    in.SetEnd(outerEnd);
    in.SetPosition(start + std::size_t(length));
  }

  std::uint32_t readMemberCount() { return in.Count(GisGdoLengthSize); }

  void readCollection(int depth, bool topLevel)
  {
    const std::uint32_t count = readMemberCount();
    const bool partPerMember = topLevel && count > 1;
    for (std::uint32_t i = 0; i < count; ++i) {
      partRequested = partRequested || partPerMember;
      readMember(depth);
    }
  }

  void readCompositePolyline(int depth)
  {
    const std::uint32_t count = readMemberCount();
    for (std::uint32_t i = 0; i < count; ++i) {
      partRequested = true;
      readMember(depth);
    }
  }

  void readCompositePolygon(int depth)
  {
    const std::uint32_t count = readMemberCount();
    startPart(true);
    for (std::uint32_t i = 0; i < count; ++i)
      readMember(depth);
  }

  void readGeometry(int depth, bool topLevel)
  {
    if (depth > GisMaxGeometryNesting)
      TGIS_GeometryByteCursor::Stop();
    const std::uint32_t word = typeWordAt(in.Position());
    in.Skip(GisGdoGuidSize);
    switch (word) {
    case gisGdoPoint:
    case gisGdoOrientedPoint:
      startPart(false);
      target->AddPoint3D(readPoint());
      break;
    case gisGdoTextPoint:
      readTextPoint();
      break;
    case gisGdoLine:
      startPart(false);
      readPoints(2);
      break;
    case gisGdoPolyline:
      startPart(false);
      readPoints(in.Count(GisGdoPointSize));
      break;
    case gisGdoPolygon:
      startPart(true);
      readPoints(in.Count(GisGdoPointSize));
      break;
    case gisGdoBoundary:
      for (int ring = 0; ring < 2; ++ring) {
        partRequested = true;
        readMember(depth);
      }
      break;
    case gisGdoCollection:
      readCollection(depth, topLevel);
      break;
    case gisGdoRectangle:
      readRectangle();
      break;
    case gisGdoArc:
      readArc();
      break;
    case gisGdoCompositePolyline:
      readCompositePolyline(depth);
      break;
    case gisGdoCompositePolygon:
      readCompositePolygon(depth);
      break;
    default:
      // A member of a type this reader does not know: its length passes over it.
      break;
    }
  }
};

} // namespace

std::unique_ptr<TGIS_Shape> GisShapeFromGDO(const QByteArray &bytes, TGIS_LayerVector *layer, std::int32_t uid)
{
  if (bytes.isEmpty())
    return nullptr;
  return GdoReader(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                                 std::size_t(bytes.size())),
                   layer, uid)
      .Read();
}
