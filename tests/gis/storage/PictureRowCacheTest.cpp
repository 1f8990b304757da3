// The rows a picture layer keeps between drawings: a segment answers only the same request, the
// cache never holds more than its limit, and a row past it makes room by forgetting the others.

#include "gis/storage/GisPictureRowCache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST(PictureRowCache, AnswersOnlyTheRequestItKept)
{
  TGIS_PictureRowCache cache;
  cache.Reset(10, 1000);
  const std::vector<uint8_t> row = {1, 2, 3, 4, 5, 6};
  cache.Keep(4, 2, 30, 9, row.data(), 6);
  EXPECT_EQ(cache.HeldBytes(), 6);

  struct Case
  {
    int32_t Line, Scale, Start, Bytes;
    int32_t Answer;
  };
  const Case cases[] = {
      {4, 2, 30, 9, 6},   // the kept request
      {4, 1, 30, 9, -1},  // another scale
      {4, 2, 27, 9, -1},  // another start
      {4, 2, 30, 12, -1}, // another length
      {5, 2, 30, 9, -1},  // another line
      {-1, 2, 30, 9, -1}, // outside the picture
      {10, 2, 30, 9, -1},
  };
  for (const Case &c : cases) {
    std::vector<uint8_t> out(9, 0xEE);
    EXPECT_EQ(cache.Read(c.Line, c.Scale, c.Start, c.Bytes, out.data()), c.Answer) << c.Line << " " << c.Scale;
    if (c.Answer > 0) {
      // The bytes the decoding wrote; the rest of the buffer as the caller left it.
      EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 6), row);
      EXPECT_EQ(out[6], 0xEE);
    }
  }
}

TEST(PictureRowCache, StaysWithinItsLimit)
{
  TGIS_PictureRowCache cache;
  cache.Reset(10, 10);
  const std::vector<uint8_t> row(6, 9);
  std::vector<uint8_t> out(6);
  cache.Keep(0, 1, 0, 6, row.data(), 6);
  // A second row would pass the limit: the first is forgotten.
  cache.Keep(1, 1, 0, 6, row.data(), 6);
  EXPECT_EQ(cache.HeldBytes(), 6);
  EXPECT_EQ(cache.Read(0, 1, 0, 6, out.data()), -1);
  EXPECT_EQ(cache.Read(1, 1, 0, 6, out.data()), 6);
  // Keeping a line again replaces it without counting it twice.
  cache.Keep(1, 1, 0, 6, row.data(), 4);
  EXPECT_EQ(cache.HeldBytes(), 4);
  // A row larger than the limit, a line that gave nothing and a cache without room keep nothing.
  const std::vector<uint8_t> wide(12, 1);
  cache.Keep(2, 1, 0, 12, wide.data(), 12);
  cache.Keep(3, 1, 0, 6, row.data(), 0);
  EXPECT_EQ(cache.Read(2, 1, 0, 12, out.data()), -1);
  EXPECT_EQ(cache.Read(3, 1, 0, 6, out.data()), -1);
  EXPECT_EQ(cache.HeldBytes(), 4);
  cache.Reset(10, 0);
  cache.Keep(0, 1, 0, 6, row.data(), 6);
  EXPECT_EQ(cache.Read(0, 1, 0, 6, out.data()), -1);
  EXPECT_EQ(cache.HeldBytes(), 0);
}
