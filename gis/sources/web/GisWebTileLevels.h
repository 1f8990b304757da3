#pragma once

#include "gis/core/GisPointsAndExtents.h"
#include "platform/rtl/Types.h"

#include <QString>

#include <cstdint>
#include <vector>

// The levels of detail of a web-tile pyramid, the choice of a level for a view, tile numbers and
// the quadkeys of quadtree tile addresses. Pure arithmetic: no viewer, no network.

// One level of detail.
struct TGIS_LayerWebTileLod
{
  QString Id;              // the level's number as written into URLs
  double Resolution = 0;   // layer units per pixel
  TGIS_Point TopLeft{0, 0};  // corner of column 0, row 0
  TPoint TileSize{0, 0};   // pixels
  TRect TilesRange{0, 0, 0, 0};  // first and last column (Left, Right) and row (Top, Bottom)
};

// What the computed pyramid is made of.
struct TGIS_WebTilePyramid
{
  TGIS_Extent TilesArea{0, 0, 0, 0};
  int32_t StartLevel = 0;
  int32_t EndLevel = 0;
  int32_t TileWidth = 256;
  int32_t TileHeight = 256;
  int32_t TilesColumns = 1;
  int32_t TilesRows = 1;
};

// Levels StartLevel to EndLevel, each twice as fine as the one before. The levels stop before
// one whose tile numbers would leave 32 bits (and before L x columns - 1 or L x rows - 1
// exceeds 31); EndLevel is lowered to the last level made.
std::vector<TGIS_LayerWebTileLod> GisWebTileComputedLevels(TGIS_WebTilePyramid &_pyramid);

// One explicit level n of the given resolution, cornered at _topLeft.
TGIS_LayerWebTileLod GisWebTileExplicitLevel(int32_t _n, double _resolution, const TGIS_Point &_topLeft,
                                             const TGIS_Extent &_tilesArea, int32_t _tileWidth,
                                             int32_t _tileHeight);

// The index of the first level finer than the density asked for (_scale pixels per unit on a
// canvas of _ppi pixels per inch, levels meant for _dpi); -1 when that is level 0 or there are no
// levels; the last index when none is fine enough.
int32_t GisWebTileChooseLevel(const std::vector<TGIS_LayerWebTileLod> &_levels, double _scale, int32_t _ppi,
                              int32_t _dpi);

// The quadtree address of tile (_x, _y) at level _level, _y counted up from the bottom: one digit
// 0 to 3 a level; the empty text for levels of 0 or less.
QString GisWebTileQuadKey(int32_t _level, int64_t _x, int64_t _y);

// The columns and rows of a level that cover the visible part _visible (Left..Right and
// Top..Bottom inclusive); an empty range (Left > Right) when none does.
TRect GisWebTileRange(const TGIS_LayerWebTileLod &_lod, const TGIS_Extent &_visible);

// The extent of tile column _c, row _r of the level (rows counted down from the top).
TGIS_Extent GisWebTileExtent(const TGIS_LayerWebTileLod &_lod, int64_t _c, int64_t _r);
