/*
 * Rebuilds the test points of each catalogue code from a seeded integer generator and joins them,
 * in order, to the results recorded in a tab-separated fixture. The reader takes a block header,
 * draws that code's points and then consumes one line per point. The lines carry no drawn
 * coordinates, so the seed, the number of draws and their order must stay as they were when the
 * fixture was recorded, or results attach to the wrong points. The first malformed line ends the
 * reading with an error and no blocks.
 */
#include "tests/gis/cs/e2e/CatalogueGolden.h"

#include <QByteArray>
#include <QFile>
#include <QList>

namespace {

class TCatalogueSplitMix
{
public:
  explicit TCatalogueSplitMix(uint64_t _seed) : FState(_seed) {}
  uint64_t Next()
  {
    // Unsigned arithmetic wraps modulo 2^64, which the generator relies on.
    FState += 0x9E3779B97F4A7C15ull;
    uint64_t z = FState;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

private:
  uint64_t FState;
};

constexpr int64_t MicroTurn = 360000000;
constexpr int64_t MicroHalfTurn = 180000000;
constexpr int64_t MicroQuarterTurn = 90000000;

// "x y [inverse-lon inverse-lat | -]" or "-" into the point.
bool ReadCatalogueGoldenPoint(const QByteArray &_line, TGoldenPoint &_point)
{
  if (_line == "-")
    return true;
  const QList<QByteArray> cells = _line.split('\t');
  if (cells.size() != 2 && cells.size() != 3 && cells.size() != 4)
    return false;
  bool ok = true, ok2 = true;
  _point.Projected = true;
  _point.X = cells[0].toDouble(&ok);
  _point.Y = cells[1].toDouble(&ok2);
  if (!ok || !ok2)
    return false;
  // Two cells mean the inverse gives back the drawn point, so its coordinates are filled in below;
  // three mean there is no inverse; four carry an inverse of their own.
  _point.Inverted = cells.size() != 3;
  _point.InverseLon = _point.Lon;
  _point.InverseLat = _point.Lat;
  if (cells.size() == 4) {
    _point.InverseLon = cells[2].toDouble(&ok);
    _point.InverseLat = cells[3].toDouble(&ok2);
  }
  return ok && ok2 && (cells.size() != 3 || cells[2] == "-");
}

} // namespace

std::vector<TGoldenPoint> DrawCataloguePoints(int32_t _code, const int64_t (&_area)[4], int _pole)
{
  const auto [south, west, north, east] = _area;
  // From 170 to -170 degrees the width is -170 + 360 - 170, that is 20 degrees.
  const int64_t width = east >= west ? east - west : east + MicroTurn - west;
  TCatalogueSplitMix random{uint64_t(_code)};
  std::vector<TGoldenPoint> points;
  const auto add = [&](int64_t _lon, int64_t _lat) {
    TGoldenPoint p;
    p.Lon = double(_lon > MicroHalfTurn ? _lon - MicroTurn : _lon) / 1e6;
    p.Lat = double(_lat) / 1e6;
    points.push_back(p);
  };
  for (int i = 0; i < CatalogueRandomPoints; ++i) {
    // Adding 1 lets the eastern edge itself be drawn. Longitude and latitude are drawn in separate
    // statements to fix their order.
    const int64_t lon = west + int64_t(random.Next() % uint64_t(width + 1));
    const int64_t lat = south + int64_t(random.Next() % uint64_t(north - south + 1));
    add(lon, lat);
  }
  for (int k = 0; _pole != 0 && k < CataloguePolarPoints; ++k) {
    // This draw comes before the latitude's, and the latitude uses up a number even when the
    // modulus is 1 and the offset can only be 0.
    const int64_t lon = int64_t(random.Next() % uint64_t(MicroTurn + 1)) - MicroHalfTurn;
    uint64_t modulus = 1;
    for (int i = 0; i < k % 7; ++i)
      modulus *= 10;
    add(lon, _pole * (MicroQuarterTurn - int64_t(random.Next() % modulus)));
  }
  return points;
}

std::vector<TGoldenBlock> ReadCatalogueGolden(QString &_error)
{
  QFile file(QStringLiteral(CARTEVA_TEST_FIXTURES "/cs/catalogue_golden.tsv"));
  if (!file.open(QIODevice::ReadOnly)) {
    _error = QStringLiteral("cannot read ") + file.fileName();
    return {};
  }
  const QList<QByteArray> lines = file.readAll().split('\n');
  std::vector<TGoldenBlock> blocks;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QByteArray &line = lines[i];
    if (line.isEmpty() || line.startsWith('#'))
      continue;
    const QList<QByteArray> cells = line.split('\t');
    if (cells.size() != 9 || (cells[0] != "system" && cells[0] != "alias")) {
      _error = QStringLiteral("line %1: not a block header").arg(i + 1);
      return {};
    }
    TGoldenBlock block;
    block.Alias = cells[0] == "alias";
    block.Code = cells[1].toInt();
    block.Reference = QString::fromUtf8(cells[2]);
    block.Definition = cells[3] == "-" ? QString() : QString::fromUtf8(cells[3]);
    const int64_t area[4] = {cells[4].toLongLong(), cells[5].toLongLong(), cells[6].toLongLong(),
                             cells[7].toLongLong()};
    block.Pole = cells[8] == "N" ? 1 : cells[8] == "S" ? -1 : 0;
    if (!block.Definition.isEmpty()) {
      block.Points = DrawCataloguePoints(block.Code, area, block.Pole);
      for (TGoldenPoint &point : block.Points) {
        // Advances the outer loop's index, so that loop resumes at the next header. Blank and
        // comment lines are not skipped between points.
        if (++i >= lines.size() || !ReadCatalogueGoldenPoint(lines[i], point)) {
          _error = QStringLiteral("line %1: not a point of %2").arg(i + 1).arg(block.Code);
          return {};
        }
      }
    }
    blocks.push_back(std::move(block));
  }
  return blocks;
}
