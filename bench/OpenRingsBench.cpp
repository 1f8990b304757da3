#include "bench/AgainstReference.h"
#include "bench/BenchRuns.h"
#include "gis/vector/GisShape.h"
#include "gis/vector/GisWKBReader.h"
#include "gis/vector/GisWKTReader.h"

#include <QString>

#include <benchmark/benchmark.h>
#include <ogr_api.h>

#include <cstring>
#include <vector>

// Reading one polygon of many open rings, as SQL layers deliver such blobs: every ring gets its
// closing point when the reading ends. Against OGR's geometry factory on the same text and bytes
// (OGR leaves the rings open, so it is the floor of the reading itself).

namespace {

constexpr int OpenRingCount = 56000;

// Ring i: a small open triangle (three vertices, the first not repeated) in a grid of cells.
double openRingCorner(int ring, int corner, int axis)
{
  static constexpr double triangle[3][2] = {{0, 0}, {1, 0}, {0, 1}};
  const double origin = axis == 0 ? (ring % 250) * 2.0 : (ring / 250) * 2.0;
  return origin + triangle[corner][axis];
}

const QString &openRingsWkt()
{
  static const QString text = [] {
    QString wkt = QStringLiteral("POLYGON(");
    for (int ring = 0; ring < OpenRingCount; ++ring) {
      wkt += ring == 0 ? QStringLiteral("(") : QStringLiteral(",(");
      for (int corner = 0; corner < 3; ++corner) {
        if (corner > 0)
          wkt += QLatin1Char(',');
        wkt += QString::number(openRingCorner(ring, corner, 0)) + QLatin1Char(' ') +
               QString::number(openRingCorner(ring, corner, 1));
      }
      wkt += QLatin1Char(')');
    }
    return wkt + QLatin1Char(')');
  }();
  return text;
}

const std::vector<std::uint8_t> &openRingsWkb()
{
  static const std::vector<std::uint8_t> bytes = [] {
    std::vector<std::uint8_t> wkb;
    const auto put = [&wkb](const void *value, std::size_t size) {
      const auto *at = static_cast<const std::uint8_t *>(value);
      wkb.insert(wkb.end(), at, at + size);
    };
    const std::uint8_t littleEndian = 1;
    const std::uint32_t polygonType = 3;
    const std::uint32_t rings = OpenRingCount;
    const std::uint32_t vertices = 3;
    put(&littleEndian, 1);
    put(&polygonType, 4);
    put(&rings, 4);
    for (int ring = 0; ring < OpenRingCount; ++ring) {
      put(&vertices, 4);
      for (int corner = 0; corner < 3; ++corner) {
        const double xy[2] = {openRingCorner(ring, corner, 0), openRingCorner(ring, corner, 1)};
        put(xy, 16);
      }
    }
    return wkb;
  }();
  return bytes;
}

void OpenRings_ReadWkt(benchmark::State &state)
{
  const QString &text = openRingsWkt();
  const QByteArray latin = text.toLatin1();
  AgainstReference(
      state, OpenRingCount, [&text] { return GisShapeFromWKT(text)->GetNumPoints(); },
      [&latin] {
        char *cursor = const_cast<char *>(latin.constData());
        OGRGeometryH geometry = nullptr;
        const bool read = OGR_G_CreateFromWkt(&cursor, nullptr, &geometry) == OGRERR_NONE;
        OGR_G_DestroyGeometry(geometry);
        return read;
      });
}

void OpenRings_ReadWkb(benchmark::State &state)
{
  const std::vector<std::uint8_t> &bytes = openRingsWkb();
  AgainstReference(
      state, OpenRingCount, [&bytes] { return GisShapeFromWKB(std::span<const std::uint8_t>(bytes))->GetNumPoints(); },
      [&bytes] {
        OGRGeometryH geometry = nullptr;
        const bool read = OGR_G_CreateFromWkb(bytes.data(), nullptr, &geometry, int(bytes.size())) == OGRERR_NONE;
        OGR_G_DestroyGeometry(geometry);
        return read;
      });
}

} // namespace

BENCHMARK(OpenRings_ReadWkt)->UseManualTime()->Unit(benchmark::kMillisecond)->Apply(IterationsOrOnce<3>);
BENCHMARK(OpenRings_ReadWkb)->UseManualTime()->Unit(benchmark::kMillisecond)->Apply(IterationsOrOnce<3>);
