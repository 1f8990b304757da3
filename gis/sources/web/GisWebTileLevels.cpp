/*
 * Makes the levels of a tile pyramid and does the tile arithmetic on them. A level comes either
 * from the pyramid's shape, its resolution following from area and tile count, or from a
 * resolution given outright. For a view, a level is chosen, the range of tiles covering the view
 * is cut from it, and each tile number is turned into an extent or a quadkey. Rows count down from
 * the top corner, except in the quadkey function, which takes them from the bottom.
 */
#include "gis/sources/web/GisWebTileLevels.h"

#include "platform/rtl/Math.h"

#include <algorithm>
#include <cmath>

namespace {

// 2^31 - 1: the largest tile number a level may have.
constexpr int64_t WebTileMaxNumber = 2147483647;

int64_t FloorDivWebTile(int64_t _value, int64_t _divisor)
{
  int64_t q = _value / _divisor;
  // C++ division rounds toward zero, so -1 / 4 gives 0; the remainder and the differing signs
  // bring it down to -1.
  if ((_value % _divisor != 0) && ((_value < 0) != (_divisor < 0)))
    --q;
  return q;
}

} // namespace

std::vector<TGIS_LayerWebTileLod> GisWebTileComputedLevels(TGIS_WebTilePyramid &_pyramid)
{
  std::vector<TGIS_LayerWebTileLod> levels;
  const TGIS_Extent &area = _pyramid.TilesArea;
  for (int32_t level = _pyramid.StartLevel; level <= _pyramid.EndLevel; ++level) {
    const double span = std::ldexp(1.0, level);
    const double lastColumn = span * _pyramid.TilesColumns - 1;
    const double lastRow = span * _pyramid.TilesRows - 1;
    // With one column and one row, level 31 is the last, its highest tile number being exactly
    // 2147483647. With two columns the product ends the loop sooner: 16 * 2 - 1 is 31, but 17 * 2
    // - 1 is 33.
    if (int64_t(level) * _pyramid.TilesColumns - 1 > 31 || int64_t(level) * _pyramid.TilesRows - 1 > 31 ||
        lastColumn > double(WebTileMaxNumber) || lastRow > double(WebTileMaxNumber)) {
      _pyramid.EndLevel = level - 1;
      break;
    }
    TGIS_LayerWebTileLod lod;
    lod.Id = QString::number(level);
    lod.TopLeft = {area.XMin, area.YMax};
    lod.TileSize = {_pyramid.TileWidth, _pyramid.TileHeight};
    // At level -1 a single column gives 0.5 - 1, which is raised to tile 0.
    lod.TilesRange = {0, 0, int32_t(std::max(lastColumn, 0.0)), int32_t(std::max(lastRow, 0.0))};
    lod.Resolution = (area.XMax - area.XMin) / (double(_pyramid.TileWidth) * span * _pyramid.TilesColumns);
    levels.push_back(lod);
  }
  return levels;
}

TGIS_LayerWebTileLod GisWebTileExplicitLevel(int32_t _n, double _resolution, const TGIS_Point &_topLeft,
                                             const TGIS_Extent &_tilesArea, int32_t _tileWidth, int32_t _tileHeight)
{
  TGIS_LayerWebTileLod lod;
  lod.Id = QString::number(_n);
  lod.Resolution = _resolution;
  lod.TopLeft = _topLeft;
  lod.TileSize = {_tileWidth, _tileHeight};
  const auto last = [](double _count) {
    // The count is limited before truncation, so a tiny resolution cannot overflow the integer. An
    // area 3.5 tiles wide has 3 as its last column.
    return int32_t(std::clamp<int64_t>(Trunc(std::min(_count, double(WebTileMaxNumber))), 0, WebTileMaxNumber));
  };
  lod.TilesRange = {0, 0, last(std::fabs(_tilesArea.XMax - _topLeft.X) / _resolution / _tileWidth),
                    last(std::fabs(_tilesArea.YMin - _topLeft.Y) / _resolution / _tileHeight)};
  return lod;
}

int32_t GisWebTileChooseLevel(const std::vector<TGIS_LayerWebTileLod> &_levels, double _scale, int32_t _ppi,
                              int32_t _dpi)
{
  if (_levels.empty())
    return -1;
  const double ratio = double(_ppi) / (_dpi > 0 ? _dpi : 96);
  const double asked = _scale / ratio;
  // The factor 1.2 accepts a level slightly too coarse. For resolutions 4, 2, 1 and an asked
  // density of 0.5, the tests are 0.3, then 0.6, so index 1 is returned.
  for (std::size_t i = 0; i < _levels.size(); ++i)
    if (1.2 / _levels[i].Resolution > asked)
      return i == 0 ? -1 : int32_t(i);
  return int32_t(_levels.size()) - 1;
}

QString GisWebTileQuadKey(int32_t _level, int64_t _x, int64_t _y)
{
  QString key;
  // Above 62 the shift below would leave the signed 64-bit range.
  if (_level <= 0 || _level > 62)
    return key;
  const int64_t flipped = (int64_t(1) << _level) - 1 - _y;
  for (int32_t i = 1; i <= _level; ++i) {
    const int64_t step = int64_t(1) << (_level - i);
    const int64_t bx = FloorDivWebTile(_x, step);
    const int64_t by = FloorDivWebTile(flipped, step);
    // Adding 2 keeps the bit at 0 or 1 for negative tile numbers. At level 3, tile (3, 5) flips to
    // row 2 and gives "031".
    const int digit = int(((bx % 2) + 2) % 2) + 2 * int(((by % 2) + 2) % 2);
    key += QChar(u'0' + digit);
  }
  return key;
}

TRect GisWebTileRange(const TGIS_LayerWebTileLod &_lod, const TGIS_Extent &_visible)
{
  const double tw = _lod.TileSize.X * _lod.Resolution;
  const double th = _lod.TileSize.Y * _lod.Resolution;
  const TRect &range = _lod.TilesRange;
  if (!(tw > 0) || !(th > 0))
    return {1, 1, 0, 0};
  const int64_t columns = int64_t(range.Right) - range.Left + 1;
  const int64_t rows = int64_t(range.Bottom) - range.Top + 1;
  // Clamped before converting: a view far beyond the pyramid gives no tile, not an overflow.
  const auto cut = [](double _value) { return Trunc(std::clamp(_value, -4e18, 4e18)); };
  // Two values of at most 4e18 plus 1 still fit into 64 bits, so the sums below cannot overflow.
  int64_t c0 = cut((_visible.XMin - _lod.TopLeft.X) / tw);
  // The extra tile covers a view that starts inside one: with tiles 100 wide, a view from 90 to
  // 210 needs columns 0 to 2, though its width holds only one whole tile.
  int64_t c1 = std::min(c0 + cut((_visible.XMax - _visible.XMin) / tw) + 1, c0 + columns - 1);
  int64_t r0 = cut((_lod.TopLeft.Y - _visible.YMax) / th);
  int64_t r1 = std::min(r0 + cut((_visible.YMax - _visible.YMin) / th) + 1, r0 + rows - 1);
  c0 = std::max<int64_t>(c0, range.Left);
  c1 = std::min<int64_t>(c1, range.Right);
  r0 = std::max<int64_t>(r0, range.Top);
  r1 = std::min<int64_t>(r1, range.Bottom);
  if (c0 > c1 || r0 > r1)
    return {1, 1, 0, 0};
  return {int32_t(c0), int32_t(r0), int32_t(c1), int32_t(r1)};
}

TGIS_Extent GisWebTileExtent(const TGIS_LayerWebTileLod &_lod, int64_t _c, int64_t _r)
{
  const double tw = _lod.TileSize.X * _lod.Resolution;
  const double th = _lod.TileSize.Y * _lod.Resolution;
  TGIS_Extent e;
  e.XMin = _lod.TopLeft.X + double(_c) * tw;
  e.XMax = e.XMin + tw;
  e.YMax = _lod.TopLeft.Y - double(_r) * th;
  e.YMin = e.YMax - th;
  return e;
}
