// The drawing's band buffer reads as a buffer filled with zeros when taken would: zeros wherever
// nothing was written, and what was written kept when a later band reaches further.

#include "gis/raster/GisDrawBandBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(DrawBandBuffer, ReadsAsZerosUntilWrittenAndKeepsWhatWasWritten)
{
  TGIS_DrawBandBuffer buffer;
  ASSERT_TRUE(buffer.Take(64, 1024));
  EXPECT_EQ(buffer.Size(), 64);

  // A first band of 16 bytes: zeros, then written.
  uint8_t *band = buffer.Bytes(16);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(band[i], 0) << i;
    band[i] = uint8_t(i + 1);
  }
  // A larger band keeps the first band's bytes and reads zeros past them.
  band = buffer.Bytes(40);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(band[i], i + 1) << i;
  for (int i = 16; i < 40; ++i)
    EXPECT_EQ(band[i], 0) << i;
  // A smaller band changes nothing; a band past the size is cut to it.
  band = buffer.Bytes(8);
  EXPECT_EQ(band[3], 4);
  band = buffer.Bytes(1000);
  EXPECT_EQ(band[63], 0);
  EXPECT_EQ(band[15], 16);
}

TEST(DrawBandBuffer, BytesToOverwriteAreNotClearedAndCountAsWritten)
{
  TGIS_DrawBandBuffer buffer;
  ASSERT_TRUE(buffer.Take(64, 1024));
  uint8_t *band = buffer.BytesToOverwrite(24);
  for (int i = 0; i < 24; ++i)
    band[i] = uint8_t(100 + i);
  // A larger band clears only what lies past the overwritten bytes; a size past the buffer is cut.
  band = buffer.Bytes(48);
  for (int i = 0; i < 24; ++i)
    EXPECT_EQ(band[i], 100 + i) << i;
  for (int i = 24; i < 48; ++i)
    EXPECT_EQ(band[i], 0) << i;
  band = buffer.BytesToOverwrite(1000);
  band[63] = 5;
  EXPECT_EQ(buffer.Bytes(64)[63], 5);
  EXPECT_EQ(buffer.Bytes(64)[30], 0);
}

TEST(DrawBandBuffer, RefusesSizesOutsideItsLimits)
{
  struct Case
  {
    int64_t Bytes;
    int64_t Limit;
    bool Taken;
  };
  const Case cases[] = {{0, 100, false}, {-5, 100, false}, {101, 100, false}, {100, 100, true}, {1, 100, true}};
  for (const Case &c : cases) {
    TGIS_DrawBandBuffer buffer;
    EXPECT_EQ(buffer.Take(c.Bytes, c.Limit), c.Taken) << c.Bytes << " of " << c.Limit;
    EXPECT_EQ(buffer.Size(), c.Taken ? c.Bytes : 0);
  }
  // A refused size leaves the buffer empty, also after an earlier one was taken.
  TGIS_DrawBandBuffer buffer;
  ASSERT_TRUE(buffer.Take(10, 100));
  buffer.Bytes(10)[0] = 7;
  EXPECT_FALSE(buffer.Take(1000, 100));
  EXPECT_EQ(buffer.Size(), 0);
  ASSERT_TRUE(buffer.Take(10, 100));
  EXPECT_EQ(buffer.Bytes(10)[0], 0);
}

// A large buffer's memory serves the next drawing on the thread: the next buffer, of the same or
// a smaller size, still reads as zeros wherever it was not written, never the last drawing's band.
TEST(DrawBandBuffer, ReusedMemoryOfAnEarlierDrawingReadsAsZeros)
{
  constexpr int64_t large = int64_t(48) << 20;
  constexpr int64_t limit = int64_t(1) << 30;
  const uint8_t *first = nullptr;
  {
    TGIS_DrawBandBuffer buffer;
    ASSERT_TRUE(buffer.Take(large, limit));
    uint8_t *band = buffer.Bytes(large);
    first = band;
    band[0] = 9;
    band[large / 2] = 9;
    band[large - 1] = 9;
  }
  for (const int64_t bytes : {large, large / 2 + 1}) {
    TGIS_DrawBandBuffer buffer;
    ASSERT_TRUE(buffer.Take(bytes, limit));
    EXPECT_EQ(buffer.Size(), bytes);
    const uint8_t *band = buffer.Bytes(bytes);
    EXPECT_EQ(band, first) << "the earlier memory is taken again";
    EXPECT_EQ(band[0], 0) << bytes;
    EXPECT_EQ(band[bytes / 2], 0) << bytes;
    EXPECT_EQ(band[bytes - 1], 0) << bytes;
    buffer.Bytes(bytes)[bytes - 1] = 5;
  }
}
