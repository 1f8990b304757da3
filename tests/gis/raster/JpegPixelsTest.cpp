// The vector paths of the colour conversion give exactly the plain path's bytes.

#include "gis/raster/GisJpegPixels.h"

#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

TEST(JpegPixels, TheVectorConversionEqualsThePlainOne)
{
  std::mt19937 random(89);
  std::vector<uint8_t> row(4 * 100);
  for (uint8_t &value : row)
    value = uint8_t(random() & 0xFF);
  // The extremes of every channel, where saturation matters.
  for (int i = 0; i < 8; ++i) {
    row[4 * i] = row[4 * i + 2] = uint8_t(i % 2 ? 255 : 0);
    row[4 * i + 1] = uint8_t(i & 2 ? 255 : 0);
    row[4 * i + 3] = uint8_t(i & 4 ? 255 : 0);
  }
  // Packed pairs hold 2 samples in 4 bytes, the 3-byte layouts 1 sample in 3; at a scale each
  // pixel is every step-th sample.
  for (T_jpegLayout layout : {jpegLayoutGrey, jpegLayout422, jpegLayout420, jpegLayout444, jpegLayout440})
    for (int step : {1, 2, 4, 8}) {
      const int samples = JpegThreeBytesPerSample(layout) ? int(row.size()) / 3 : int(row.size()) / 2;
      T_jpegLineFormat vector;
      vector.Layout = layout;
      vector.Step = step;
      T_jpegLineFormat plain = vector;
      plain.Portable = true;
      for (int skip : {0, 1, 2, 15, 16, 17})
        for (int count : {1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 48, 49, 63, 64, 65, 150}) {
          const int fitting = std::min(count, (samples - 2) / step + 1 - skip);
          std::vector<uint8_t> a(size_t(fitting) * 3 + 8, 0xAA);
          std::vector<uint8_t> b(a.size(), 0xAA);
          std::vector<uint8_t> sse2(a.size(), 0xAA);
          T_jpegLineFormat sse2Only = vector;
          sse2Only.PlainSse2 = true;
          ASSERT_EQ(JpegConvertRow(vector, row.data(), skip, fitting, a.data()), fitting * 3);
          ASSERT_EQ(JpegConvertRow(plain, row.data(), skip, fitting, b.data()), fitting * 3);
          ASSERT_EQ(JpegConvertRow(sse2Only, row.data(), skip, fitting, sse2.data()), fitting * 3);
          EXPECT_EQ(a, b) << "layout " << int(layout) << " step " << step << " skip " << skip << " count " << count;
          EXPECT_EQ(sse2, b) << "SSE2 alone: layout " << int(layout) << " step " << step << " skip " << skip;
          T_jpegLineFormat narrow = vector;
          narrow.NoAvx2 = true;
          std::vector<uint8_t> narrowBytes(a.size(), 0xAA);
          ASSERT_EQ(JpegConvertRow(narrow, row.data(), skip, fitting, narrowBytes.data()), fitting * 3);
          EXPECT_EQ(narrowBytes, b) << "128-bit vectors alone: layout " << int(layout) << " step " << step
                                    << " skip " << skip << " count " << count;
          // At a scale pixel i is the full-size conversion of sample (skip + i) x step.
          if (step > 1 && !JpegThreeBytesPerSample(layout))
            for (int i = 0; i < fitting; ++i) {
              uint8_t one[3];
              T_jpegLineFormat full = plain;
              full.Step = 1;
              JpegConvertRow(full, row.data(), (skip + i) * step, 1, one);
              ASSERT_TRUE(std::equal(one, one + 3, a.begin() + 3 * i)) << "step " << step << " pixel " << i;
            }
        }
    }
}
