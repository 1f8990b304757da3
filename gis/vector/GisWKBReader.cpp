#include "gis/vector/GisWKBReader.h"

#include "gis/core/GisException.h"
#include "gis/core/GisRawBytes.h"
#include "gis/core/GisResource.h"
#include "gis/vector/GisGeometryBytes.h"
#include "gis/vector/GisGeometryParseError.h"
#include "gis/vector/GisGeometryReading.h"
#include "gis/vector/GisRingGrouping.h"
#include "gis/vector/GisShape.h"
#include "gis/vector/GisShapeComplex.h"
#include "gis/vector/GisWKBFormat.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

// The smallest member of a multi geometry or collection: a header of byte order and type word.
constexpr std::size_t HeaderSize = 5;
// A ring scratch grown beyond this many vertices is given back after its ring.
constexpr std::size_t LargeRingScratch = 1 << 16;

struct WkbHeader
{
  bool BigEndian;
  std::uint32_t IsoCode;
  std::size_t Start;

  std::uint32_t Base() const { return IsoCode % 1000; }
  TGIS_DimensionType Dimension() const { return GisWkbDimensionOfCode(IsoCode); }
};

bool IsReadableCode(std::uint32_t isoCode)
{
  const std::uint32_t base = isoCode % 1000;
  return isoCode / 1000 <= 3 && base >= gisWkbPoint && base <= gisWkbGeometryCollection;
}

TGIS_ShapeType ShapeTypeOf(std::uint32_t base)
{
  switch (base) {
  case gisWkbPoint:
    return gisShapeTypePoint;
  case gisWkbLineString:
  case gisWkbMultiLineString:
    return gisShapeTypeArc;
  case gisWkbPolygon:
  case gisWkbMultiPolygon:
    return gisShapeTypePolygon;
  case gisWkbMultiPoint:
    return gisShapeTypeMultiPoint;
  default:
    return gisShapeTypeComplex;
  }
}

class WkbReader
{
public:
  WkbReader(std::span<const std::uint8_t> bytes, TGIS_LayerVector *layer, std::int32_t uid)
      : in(bytes), layer(layer), uid(uid)
  {
  }

  std::unique_ptr<TGIS_Shape> Read()
  {
    try {
      // The first header tells whether this is a collection with an SRID, which names the
      // extended form in a later failure.
      const std::uint32_t firstType = peekTypeWord();
      collectionWithSRID =
          (firstType & GisWkbFlagSRID) && (firstType & GisWkbCodeMask) % 1000 == gisWkbGeometryCollection;
      std::unique_ptr<TGIS_Shape> shape = readNewGeometry(0);
      shape->Unlock();
      return shape;
    } catch (const TGIS_GeometryBytesEnd &) {
      GisRaiseGeometryParseError(std::int64_t(in.Position()));
    } catch (const Exception &failure) {
      GisRaiseGeometryParseError(std::int64_t(in.Position()), failure);
    }
  }

private:
  TGIS_GeometryByteCursor in;
  TGIS_LayerVector *layer;
  std::int32_t uid;
  bool stickyZ = false;
  bool stickyM = false;
  bool collectionWithSRID = false;
  // One ring's vertices before they go into the shape; kept for the thread, so that reading many
  // small geometries does not allocate it again for each.
  std::vector<TGIS_Point3D> &ring = ringScratch();

  static std::vector<TGIS_Point3D> &ringScratch()
  {
    thread_local std::vector<TGIS_Point3D> scratch;
    return scratch;
  }

  std::uint32_t peekTypeWord()
  {
    in.Need(HeaderSize);
    return in.UInt32At(in.Position() + 1, in.ByteAt(in.Position()) != 1);
  }

  WkbHeader readHeader()
  {
    const std::size_t start = in.Position();
    in.Need(HeaderSize);
    const bool bigEndian = in.Byte() != 1;
    const std::uint32_t type = in.UInt32(bigEndian);
    stickyZ = stickyZ || (type & GisWkbFlagZ);
    stickyM = stickyM || (type & GisWkbFlagM);
    std::uint32_t code = type & GisWkbCodeMask;
    if (code < 1000) {
      code += stickyZ ? 1000 : 0;
      code += stickyM ? 2000 : 0;
    }
    if (!IsReadableCode(code)) {
      in.SetPosition(start);
      throw EGIS_Exception(
          GisLocalizedText(collectionWithSRID ? GIS_RS_ERR_UNSUPPORTEDEWKB : GIS_RS_ERR_UNSUPPORTEDWKB), QString(),
          std::int32_t(code));
    }
    if (type & GisWkbFlagSRID)
      in.UInt32(bigEndian);
    return WkbHeader{bigEndian, code, start};
  }

  // The vertex at the reading position, known to be there.
  TGIS_Point3D vertexAt(std::size_t at, const WkbHeader &header) const
  {
    TGIS_Point3D point{in.DoubleAt(at, header.BigEndian), in.DoubleAt(at + 8, header.BigEndian), 0, 0};
    const TGIS_DimensionType dim = header.Dimension();
    std::size_t next = at + 16;
    if (GisDimensionHasZ(dim)) {
      point.Z = in.DoubleAt(next, header.BigEndian);
      next += 8;
    }
    if (GisDimensionHasM(dim))
      point.M = in.DoubleAt(next, header.BigEndian);
    return point;
  }

  // Vertices are kept as read, a repeated one too: the conditional add's dropping of repeats
  // serves the editor.
  static void addPoint(TGIS_Shape &shape, const TGIS_Point3D &point)
  {
    if (shape.Dimension() == gisDimensionXY)
      shape.AddPointUnconditional(TGIS_Point{point.X, point.Y});
    else
      shape.AddPointUnconditional3D(point);
  }

  // An empty point is NaN NaN; one written as its header alone, with nothing after it, is read as
  // empty too.
  void readPointBody(TGIS_Shape &shape, const WkbHeader &header)
  {
    if (in.Left() == 0 && shape.ShapeType() == gisShapeTypePoint)
      return;
    const std::size_t vertexSize = GisWkbVertexSize(header.Dimension());
    in.Need(vertexSize);
    const TGIS_Point3D point = vertexAt(in.Position(), header);
    in.Skip(vertexSize);
    if (std::isnan(point.X) && std::isnan(point.Y))
      return;
    if (shape.GetNumParts() == 0)
      shape.AddPart();
    addPoint(shape, point);
  }

  void readLineStringBody(TGIS_Shape &shape, const WkbHeader &header)
  {
    const std::size_t vertexSize = GisWkbVertexSize(header.Dimension());
    const std::uint32_t count = in.Count(vertexSize, header.BigEndian);
    shape.AddPart();
    for (std::uint32_t i = 0; i < count; ++i, in.Skip(vertexSize))
      addPoint(shape, vertexAt(in.Position(), header));
  }

  // Rings come in as written; outer rings are stored clockwise and holes counter-clockwise.
  void readPolygonBody(TGIS_Shape &shape, const WkbHeader &header)
  {
    const std::size_t vertexSize = GisWkbVertexSize(header.Dimension());
    const std::uint32_t rings = in.Count(4, header.BigEndian);
    if (shape.GetNumParts() == 0)
      shape.AddPart();
    for (std::uint32_t r = 0; r < rings; ++r) {
      // A shape without points holds its one empty part already, which AddPart would only set up
      // again.
      if (!shape.IsEmpty())
        shape.AddPart();
      const std::uint32_t count = in.Count(vertexSize, header.BigEndian);
      ring.resize(count);
      double minX = 1e308;
      double minY = 1e308;
      for (std::uint32_t i = 0; i < count; ++i, in.Skip(vertexSize)) {
        ring[i] = vertexAt(in.Position(), header);
        minX = std::min(minX, ring[i].X);
        minY = std::min(minY, ring[i].Y);
      }
      const double sum = GisRingSignedSum(ring, minX, minY);
      const bool reverse = r == 0 ? sum >= 0 : sum < 0;
      shape.AppendPoints3DLocked(ring, reverse);
      if (ring.capacity() > LargeRingScratch)
        std::vector<TGIS_Point3D>().swap(ring);
    }
  }

  // Whether a ring of count vertices starting at the position is closed only by the unlock: fewer
  // than two vertices, or a last vertex that is not the first.
  bool ringIsOpen(std::size_t at, std::uint32_t count, bool bigEndian) const
  {
    if (count < 2)
      return true;
    const std::size_t last = at + 16 * std::size_t(count - 1);
    return in.DoubleAt(at, bigEndian) != in.DoubleAt(last, bigEndian) ||
           in.DoubleAt(at + 8, bigEndian) != in.DoubleAt(last + 8, bigEndian);
  }

  // A polygon of X and Y alone whose rings all have vertices, as nearly every stored polygon is:
  // its rings are measured first (every count checked where readPolygonBody checks it), then read
  // once into buffers of their final size, turned and closed as readPolygonBody and the unlock
  // would, without the shape's point-by-point upkeep. Any other polygon (no rings, an empty ring)
  // is left to readPolygonBody: nil, the position back at the body's start.
  std::unique_ptr<TGIS_Shape> readFlatPolygon(const WkbHeader &header)
  {
    const bool big = header.BigEndian;
    const std::size_t bodyStart = in.Position();
    const std::uint32_t rings = in.Count(4, big);
    std::size_t points = 0;
    bool everyRingHasVertices = rings > 0;
    for (std::uint32_t r = 0; r < rings && everyRingHasVertices; ++r) {
      const std::uint32_t count = in.Count(16, big);
      everyRingHasVertices = count > 0;
      points += count + (ringIsOpen(in.Position(), count, big) ? 1 : 0);
      in.Skip(16 * std::size_t(count));
    }
    in.SetPosition(bodyStart);
    // The part offsets and counts are 32-bit.
    if (!everyRingHasVertices || points > std::size_t(INT32_MAX))
      return nullptr;
    in.Skip(4);

    std::unique_ptr<TGIS_Shape> shape = GisNewReadShape(gisShapeTypePolygon, gisDimensionXY, layer, uid);
    const TGIS_GeometryFill fill = shape->BeginGeometryFill(std::int32_t(rings), std::int32_t(points));
    std::vector<TGIS_Point> &flat = flatRingScratch();
    std::int32_t stored = 0;
    for (std::uint32_t r = 0; r < rings; ++r) {
      const std::uint32_t count = in.UInt32(big);
      // The rule the measuring counted by, so that the points fit as counted.
      const bool open = ringIsOpen(in.Position(), count, big);
      flat.resize(count);
      double minX = 1e308;
      double minY = 1e308;
      for (std::uint32_t i = 0; i < count; ++i, in.Skip(16)) {
        flat[i] = TGIS_Point{in.DoubleAt(in.Position(), big), in.DoubleAt(in.Position() + 8, big)};
        minX = std::min(minX, flat[i].X);
        minY = std::min(minY, flat[i].Y);
      }
      const double sum = GisRingSignedSum(std::span<const TGIS_Point>(flat), minX, minY);
      if (r == 0 ? sum >= 0 : sum < 0)
        std::reverse(flat.begin(), flat.end());
      if (open)
        flat.push_back(flat.front());
      GisSetRawInt32(fill.PartOffsets + 4 * std::size_t(r), stored);
      std::uint8_t *to = fill.Points + 16 * std::size_t(stored);
      for (const TGIS_Point &point : flat) {
        GisSetRawDouble(to, point.X);
        GisSetRawDouble(to + 8, point.Y);
        to += 16;
      }
      stored += std::int32_t(flat.size());
      if (flat.capacity() > LargeRingScratch)
        std::vector<TGIS_Point>().swap(flat);
    }
    shape->EndGeometryFill();
    return shape;
  }

  static std::vector<TGIS_Point> &flatRingScratch()
  {
    thread_local std::vector<TGIS_Point> scratch;
    return scratch;
  }

  void readBody(TGIS_Shape &shape, const WkbHeader &header)
  {
    switch (header.Base()) {
    case gisWkbPoint:
      readPointBody(shape, header);
      break;
    case gisWkbLineString:
      readLineStringBody(shape, header);
      break;
    case gisWkbPolygon:
      readPolygonBody(shape, header);
      break;
    default:
      readMultiBody(shape, header);
      break;
    }
  }

  // Members of a multi geometry, each with its own header, of the base kind the container holds.
  void readMultiBody(TGIS_Shape &shape, const WkbHeader &header)
  {
    const std::uint32_t memberBase = header.Base() - 3;
    const std::uint32_t count = in.Count(HeaderSize, header.BigEndian);
    for (std::uint32_t i = 0; i < count; ++i) {
      const WkbHeader member = readHeader();
      if (member.Base() != memberBase) {
        in.SetPosition(member.Start);
        throw EGIS_Exception(
            GisLocalizedText(collectionWithSRID ? GIS_RS_ERR_UNSUPPORTEDEWKB : GIS_RS_ERR_UNSUPPORTEDWKB), QString(),
            std::int32_t(member.IsoCode));
      }
      readBody(shape, member);
    }
  }

  // Members of any kind, each a new shape with its own header (a failing code is reported at the
  // offset its member starts at).
  void readCollectionBody(TGIS_ShapeComplex &complex, const WkbHeader &header, int depth)
  {
    const std::uint32_t count = in.Count(HeaderSize, header.BigEndian);
    for (std::uint32_t i = 0; i < count; ++i) {
      std::unique_ptr<TGIS_Shape> member = readNewGeometry(depth + 1);
      member->Unlock();
      complex.AddShape(std::move(member));
    }
  }

  std::unique_ptr<TGIS_Shape> readNewGeometry(int depth)
  {
    if (depth > GisMaxGeometryNesting)
      TGIS_GeometryByteCursor::Stop();
    const WkbHeader header = readHeader();
    if (header.Base() == gisWkbPolygon && header.Dimension() == gisDimensionXY) {
      if (std::unique_ptr<TGIS_Shape> polygon = readFlatPolygon(header))
        return polygon;
    }
    std::unique_ptr<TGIS_Shape> shape =
        GisNewReadShape(ShapeTypeOf(header.Base()), header.Dimension(), layer, uid);
    if (header.Base() == gisWkbGeometryCollection)
      readCollectionBody(static_cast<TGIS_ShapeComplex &>(*shape), header, depth);
    else
      readBody(*shape, header);
    return shape;
  }
};

} // namespace

std::unique_ptr<TGIS_Shape> GisShapeFromWKB(std::span<const std::uint8_t> bytes, TGIS_LayerVector *layer,
                                            std::int32_t uid)
{
  if (bytes.empty())
    return nullptr;
  return WkbReader(bytes, layer, uid).Read();
}

std::unique_ptr<TGIS_Shape> GisShapeFromWKB(const QByteArray &bytes, TGIS_LayerVector *layer, std::int32_t uid)
{
  return GisShapeFromWKB(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())),
      layer, uid);
}

std::unique_ptr<TGIS_Shape> GisShapeFromEWKB(const QByteArray &bytes, TGIS_LayerVector *layer, std::int32_t uid)
{
  return GisShapeFromWKB(bytes, layer, uid);
}
