/*
 * Checks the arithmetic of web-tile pyramids without a layer or a server: a pyramid is expanded
 * into levels, a level is chosen for a view's scale, and the view becomes a range of tiles. The
 * later tests feed the levels from GisWebTileComputedLevels into the next function. Rows of a
 * level count from the top, while the quad-key cases count them from the bottom.
 */
#include "gis/sources/web/GisWebTileLevels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(WebTileQuadKey, DigitsCountRowsFromTheBottom)
{
  // Each digit is the column's bit plus twice the turned-over row's bit, highest bit first: at
  // level 3 row 5 becomes 7 - 5 = 2, so column 011 and row 010 give 0, 3, 1. Levels of 0 and below
  // give an empty key.
  const struct
  {
    int32_t Level;
    int64_t X, Y;
    const char *Key;
  } cases[] = {
      {3, 3, 5, "031"},  // the row counted from the bottom is turned over
      {1, 0, 1, "0"},    {1, 1, 1, "1"}, {1, 0, 0, "2"}, {1, 1, 0, "3"},
      {0, 0, 0, ""},     {-2, 0, 0, ""},
      {2, 3, 0, "33"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(GisWebTileQuadKey(c.Level, c.X, c.Y), QString::fromLatin1(c.Key))
        << c.Level << " " << c.X << " " << c.Y;
}

TEST(WebTileLevels, WgsTwoColumnsDoubleTheColumnsAndHalveTheResolution)
{
  TGIS_WebTilePyramid pyramid{{-180, -90, 180, 90}, 0, 5, 256, 256, 2, 1};
  const auto levels = GisWebTileComputedLevels(pyramid);
  ASSERT_EQ(levels.size(), 6u);
  for (int level = 0; level <= 5; ++level) {
    const TGIS_LayerWebTileLod &lod = levels[std::size_t(level)];
    EXPECT_EQ(lod.Id, QString::number(level));
    EXPECT_EQ(lod.TilesRange.Right - lod.TilesRange.Left + 1, 1 << (level + 1));
    EXPECT_EQ(lod.TilesRange.Bottom - lod.TilesRange.Top + 1, 1 << level);
    // Level 0 already has two columns, so 360 degrees span 512 pixels there.
    EXPECT_DOUBLE_EQ(lod.Resolution, 360.0 / (256.0 * std::ldexp(1.0, level + 1)));
    EXPECT_EQ(lod.TopLeft.X, -180);
    EXPECT_EQ(lod.TopLeft.Y, 90);
  }
}

TEST(WebTileLevels, LevelsStopBeforeTheirNumbersOverflow)
{
  const struct
  {
    int32_t Columns;
    int32_t EndLevel;
    int32_t Last;
  } cases[] = {
      {2, 20, 16},  // 17 x 2 - 1 is above 31
      {1, 40, 31},  // 2^32 - 1 columns would not fit in 32 bits
      {1, 31, 31},
      {4, 20, 8},
  };
  for (const auto &c : cases) {
    TGIS_WebTilePyramid pyramid{{0, 0, 1, 1}, 0, c.EndLevel, 256, 256, c.Columns, 1};
    const auto levels = GisWebTileComputedLevels(pyramid);
    // The call lowers EndLevel in the pyramid it is given, so the pyramid cannot be const.
    EXPECT_EQ(pyramid.EndLevel, c.Last) << c.Columns << " " << c.EndLevel;
    ASSERT_EQ(int32_t(levels.size()), c.Last + 1);
    const TRect &range = levels.back().TilesRange;
    EXPECT_GT(range.Right, 0);
    // Widened to 64 bits, as the last column of level 31 is 2147483647 and adding 1 would
    // overflow.
    EXPECT_EQ(int64_t(range.Right) + 1, int64_t(c.Columns) << c.Last);
  }
}

TEST(WebTileLevels, ChoiceTakesTheFirstLevelFinerThanTheView)
{
  TGIS_WebTilePyramid pyramid{{0, 0, 1024, 1024}, 0, 5, 256, 256, 1, 1};
  const auto levels = GisWebTileComputedLevels(pyramid);  // resolutions 4, 2, 1, 0.5 ...
  const struct
  {
    double Scale;
    int32_t Ppi;
    int32_t Dpi;
    int32_t Level;
  } cases[] = {
      {0.25, 96, 96, -1},  // level 0 is reported as -1
      {0.5, 96, 96, 1},   {1.0, 96, 96, 2},  {1.19, 96, 96, 2}, {1.21, 96, 96, 3},
      {1.0, 192, 96, 1},  // a finer screen asks for a coarser level
      {1000, 96, 96, 5},  // none fine enough: the last
  };
  // A slightly coarser level still serves: at scale 1.19 resolution 1 is kept, at 1.21 level 3 is
  // taken.
  for (const auto &c : cases)
    EXPECT_EQ(GisWebTileChooseLevel(levels, c.Scale, c.Ppi, c.Dpi), c.Level) << c.Scale << " " << c.Ppi;
  EXPECT_EQ(GisWebTileChooseLevel({}, 1, 96, 96), -1);
}

TEST(WebTileLevels, RangeCoversTheViewWithinTheLevel)
{
  TGIS_WebTilePyramid pyramid{{0, 0, 1024, 1024}, 0, 3, 256, 256, 1, 1};
  const auto levels = GisWebTileComputedLevels(pyramid);
  const TGIS_LayerWebTileLod &level2 = levels[2];  // 4 x 4 tiles of 256 units
  const struct
  {
    TGIS_Extent View;
    TRect Range;
  } cases[] = {
      {{0, 0, 1024, 1024}, {0, 0, 3, 3}},
      {{300, 300, 400, 400}, {1, 2, 2, 3}},      // one more column and row than strictly needed
      {{1000, 1000, 1024, 1024}, {3, 0, 3, 1}},  // cut to the level
      {{5000, 5000, 6000, 6000}, {1, 1, 0, 0}},    // outside: empty
  };
  for (const auto &c : cases) {
    // Rows count down from the top edge: Y 400 gives (1024 - 400) / 256 = 2, and the far edge
    // gains one tile. An empty range has Left above Right.
    const TRect r = GisWebTileRange(level2, c.View);
    EXPECT_EQ(r.Left, c.Range.Left);
    EXPECT_EQ(r.Top, c.Range.Top);
    EXPECT_EQ(r.Right, c.Range.Right);
    EXPECT_EQ(r.Bottom, c.Range.Bottom);
  }
  const TGIS_Extent tile = GisWebTileExtent(level2, 1, 2);
  EXPECT_EQ(tile.XMin, 256);
  EXPECT_EQ(tile.XMax, 512);
  EXPECT_EQ(tile.YMax, 512);
  EXPECT_EQ(tile.YMin, 256);
}

} // namespace
