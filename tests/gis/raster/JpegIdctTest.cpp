// The SSE2 inverse DCT gives exactly the portable transform's bytes, over random blocks of every
// kind the decoder meets: typical sparse blocks, 16-bit extremes (where the first pass's results
// outgrow 16 bits) and 32-bit extremes from damaged data.

#include "gis/raster/GisJpegIdct.h"
#include "gis/raster/GisJpegIdctFirstSample.h"
#include "gis/raster/GisJpegTables.h"

#include <array>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Block = std::array<int32_t, 64>;

struct BlockKind
{
  const char *Name;
  std::function<int32_t(std::mt19937 &, int index)> Value;
};

int32_t Uniform(std::mt19937 &random, int32_t low, int32_t high)
{
  return std::uniform_int_distribution<int32_t>(low, high)(random);
}

// Blocks filled in zig-zag order up to their extent: typical pictures, then values at and past
// the 16-bit lanes' limits that the vector transforms must still give exactly.
std::vector<BlockKind> ZigZagBlockKinds()
{
  return {
      {"typical", [](std::mt19937 &r, int k) { return Uniform(r, 0, 2) == 0 ? Uniform(r, -1024 / (1 + k), 1024 / (1 + k)) : 0; }},
      {"dense, baseline range", [](std::mt19937 &r, int) { return Uniform(r, -2048 * 16, 2047 * 16); }},
      {"16-bit extremes",
       [](std::mt19937 &r, int) {
         const int32_t choices[] = {-32768, 32767, 0, -1, 1, -32767};
         return choices[Uniform(r, 0, 5)];
       }},
      {"around the 16-bit edge", [](std::mt19937 &r, int) { return Uniform(r, -33000, 33000); }},
      {"any 32-bit value", [](std::mt19937 &r, int) { return int32_t(r()); }},
  };
}

// Whether a transform writes the portable transform's bytes: both write with a stride wider than
// the block, over guard bytes that must stay untouched.
template <class Transform>
bool WritesThePortableBytes(const Block &block, Transform transform)
{
  constexpr int stride = 11;
  uint8_t portable[8 * stride];
  uint8_t other[8 * stride];
  std::memset(portable, 0x5A, sizeof(portable));
  std::memset(other, 0x5A, sizeof(other));
  JpegIdct8x8Portable(block.data(), portable, stride);
  transform(block.data(), other, stride);
  return std::memcmp(portable, other, sizeof(portable)) == 0;
}

} // namespace

#ifdef __SSE2__
namespace {

using BlockTransform = void (*)(const int32_t *, uint8_t *, int);

struct VectorTransform
{
  const char *Name;
  BlockTransform Full;
  BlockTransform Corner; // blocks with coefficients in the first four rows and columns alone
};

// The vector transforms this processor runs: SSE2 always, AVX2 where it has it.
std::vector<VectorTransform> VectorTransforms()
{
  std::vector<VectorTransform> transforms = {
      {"SSE2", JpegIdct8x8Sse2, [](const int32_t *in, uint8_t *out, int stride) { JpegIdct8x8Sse2Corner(in, out, stride, 4); }}};
  if (JpegIdctHasAvx2())
    transforms.push_back({"AVX2", JpegIdct8x8Avx2, JpegIdct8x8Avx2Corner});
  return transforms;
}

} // namespace

TEST(JpegIdct, TheVectorTransformsRunHereIncludeAvx2WhereTheProcessorHasIt)
{
  EXPECT_EQ(JpegIdctHasAvx2() ? 2u : 1u, VectorTransforms().size());
  EXPECT_EQ(bool(__builtin_cpu_supports("avx2")), JpegIdctHasAvx2());
}

TEST(JpegIdct, TheVectorTransformEqualsThePortableOne)
{
  const BlockKind kinds[] = {
      {"typical, falling with frequency",
       [](std::mt19937 &r, int k) { return Uniform(r, 0, 3) == 0 ? Uniform(r, -1024 / (1 + k), 1024 / (1 + k)) : 0; }},
      {"DC only", [](std::mt19937 &r, int k) { return k == 0 ? Uniform(r, -32768, 32767) : 0; }},
      {"first row and column only",
       [](std::mt19937 &r, int k) { return (k < 8 || k % 8 == 0) ? Uniform(r, -2048, 2047) : 0; }},
      {"dense, baseline range", [](std::mt19937 &r, int) { return Uniform(r, -2048 * 16, 2047 * 16); }},
      {"16-bit extremes",
       [](std::mt19937 &r, int) {
         const int32_t choices[] = {-32768, 32767, 0, -1, 1, -32767};
         return choices[Uniform(r, 0, 5)];
       }},
      {"around the 16-bit edge", [](std::mt19937 &r, int) { return Uniform(r, -33000, 33000); }},
      {"32-bit extremes",
       [](std::mt19937 &r, int) {
         const int32_t choices[] = {INT32_MIN, INT32_MAX, 0, 65535 * 32767, -65535 * 32768, 1};
         return choices[Uniform(r, 0, 5)];
       }},
      {"any 32-bit value", [](std::mt19937 &r, int) { return int32_t(r()); }},
  };
  for (const VectorTransform &transform : VectorTransforms()) {
    std::mt19937 random(88);
    for (const BlockKind &kind : kinds)
      for (int trial = 0; trial < 20000; ++trial) {
        Block block;
        for (int k = 0; k < 64; ++k)
          block[k] = kind.Value(random, k);
        ASSERT_TRUE(WritesThePortableBytes(block, transform.Full))
            << transform.Name << ", " << kind.Name << ", trial " << trial;
      }
  }
}

// Blocks whose coefficients lie in the first four rows and columns, anywhere in them (not only
// the zig-zag's first ten), through each vector form's transform of those rows and columns.
TEST(JpegIdct, TheFourByFourCornerTransformsEqualThePortableOne)
{
  const std::vector<BlockKind> kinds = ZigZagBlockKinds();
  for (const VectorTransform &transform : VectorTransforms()) {
    std::mt19937 random(91);
    for (const BlockKind &kind : kinds)
      for (int trial = 0; trial < 20000; ++trial) {
        Block block{};
        for (int row = 0; row < 4; ++row)
          for (int column = 0; column < 4; ++column)
            block[size_t(row * 8 + column)] = kind.Value(random, row + column);
        ASSERT_TRUE(WritesThePortableBytes(block, transform.Corner))
            << transform.Name << ", " << kind.Name << ", trial " << trial;
      }
  }
}

// Sequential blocks whose last coefficient has a zig-zag index below 10 take the transform of the
// first four rows and columns (below 3: of the first two): the same bytes, whatever the values.
TEST(JpegIdct, TheCornerTransformEqualsThePortableOne)
{
  const std::vector<BlockKind> kinds = ZigZagBlockKinds();
  std::mt19937 random(90);
  for (const BlockKind &kind : kinds)
    for (int trial = 0; trial < 20000; ++trial) {
      Block block{};
      const int extent = 1 + trial % 10;
      for (int k = 0; k < extent; ++k)
        block[size_t(JpegNaturalOrder[k])] = kind.Value(random, k);
      const int cornerSize = extent <= 3 ? 2 : 4;
      ASSERT_TRUE(WritesThePortableBytes(block, [&](const int32_t *in, uint8_t *out, int stride) {
        JpegIdct8x8Sse2Corner(in, out, stride, cornerSize);
      })) << kind.Name << ", trial " << trial;
      ASSERT_TRUE(WritesThePortableBytes(block, [&](const int32_t *in, uint8_t *out, int stride) {
        JpegIdctSequential(in, out, stride, 1, extent);
      })) << kind.Name << ", trial " << trial;
    }
}
#endif

// What a sequential block at 1/2, 1/4 and 1/8 gets, knowing its extent (the point samples of the
// first rows and columns alone, the DC value alone): the full transform's samples at the kept
// places, and no other byte written.
TEST(JpegIdct, SequentialBlocksAtEveryStepGiveTheFullTransformsSamples)
{
  std::vector<BlockKind> kinds = ZigZagBlockKinds();
  kinds.insert(
      kinds.end() - 1,
      {"first pass beyond 16 bits", [](std::mt19937 &r, int k) { return k < 3 ? Uniform(r, 20000, 32767) : 0; }});
  std::mt19937 random(91);
  for (const BlockKind &kind : kinds)
    for (int trial = 0; trial < 12000; ++trial) {
      Block block{};
      // Extents 1 to 64, the short ones more often: most blocks of a picture have few coefficients.
      const int extent = trial % 3 == 0 ? 1 + trial / 3 % 64 : 1 + trial % 12;
      for (int k = 0; k < extent; ++k)
        block[size_t(JpegNaturalOrder[k])] = kind.Value(random, k);
      constexpr int stride = 11;
      uint8_t full[8 * stride];
      JpegIdct8x8Portable(block.data(), full, stride);
      for (int step : {1, 2, 4, 8}) {
        uint8_t sequential[8 * stride];
        std::memset(sequential, 0x5A, sizeof(sequential));
        if (extent == 1)
          JpegIdctDcOnly(block[0], sequential, stride, step);
        else
          JpegIdctSequential(block.data(), sequential, stride, step, extent);
        for (int row = 0; row < 8; ++row)
          for (int column = 0; column < stride; ++column) {
            const int at = row * stride + column;
            if (column < 8 && row % step == 0 && column % step == 0) {
              ASSERT_EQ(sequential[at], full[at])
                  << kind.Name << ", step " << step << ", extent " << extent << ", trial " << trial << " at " << row
                  << "," << column;
            } else if (column >= 8 || step >= 4) {
              ASSERT_EQ(sequential[at], 0x5A) << kind.Name << ", step " << step << ": a place not kept was written";
            }
          }
      }
    }
}

TEST(JpegIdct, ReducedTransformsGiveTheFullTransformsSamplesAtTheirPlaces)
{
  std::mt19937 random(89);
  auto uniform = [&](int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(random); };
  for (int trial = 0; trial < 30000; ++trial) {
    int32_t block[64];
    const int kind = trial % 4;
    for (int k = 0; k < 64; ++k)
      block[k] = kind == 0   ? (uniform(0, 3) == 0 ? uniform(-1024 / (1 + k), 1024 / (1 + k)) : 0)
                 : kind == 1 ? (k < 8 || k % 8 == 0 ? uniform(-2048, 2047) : 0)
                 : kind == 2 ? uniform(-33000, 33000)
                             : int32_t(random());
    constexpr int stride = 9;
    uint8_t full[8 * stride];
    JpegIdct8x8Portable(block, full, stride);
    for (int step : {1, 2, 4, 8}) {
      uint8_t reduced[8 * stride];
      uint8_t chosen[8 * stride];
      std::memset(reduced, 0x5A, sizeof(reduced));
      JpegIdctReduced(block, reduced, stride, step);
      JpegIdctAtStep(block, chosen, stride, step);
      for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column) {
          const int at = row * stride + column;
          if (row % step == 0 && column % step == 0) {
            ASSERT_EQ(reduced[at], full[at]) << "step " << step << " trial " << trial << " at " << row << "," << column;
            ASSERT_EQ(chosen[at], full[at]) << "step " << step << " trial " << trial << " at " << row << "," << column;
          } else if (step > 1) {
            ASSERT_EQ(reduced[at], 0x5A) << "step " << step << ": a place not kept was written";
          }
        }
    }
  }
}

TEST(JpegIdct, TheInlineFirstSamplesOfSparseBlocksAreTheFullTransformsSample)
{
  struct InlineSample
  {
    const char *Name;
    int LastExtent; // the blocks it takes: coefficients up to zig-zag index LastExtent - 1
    bool (*Sample)(const int32_t *, uint8_t *);
  };
  const InlineSample forms[] = {
      {"first two rows and columns", 3, JpegIdctFirstSampleOfCorner},
      {"first four rows and columns", 10, JpegIdctFirstSampleOfFirstFour},
  };
  std::mt19937 random(141);
  for (const InlineSample &form : forms) {
    for (const BlockKind &kind : ZigZagBlockKinds()) {
      int computed = 0;
      for (int trial = 0; trial < 6000; ++trial) {
        Block block{};
        const int extent = 1 + trial % form.LastExtent;
        for (int k = 0; k < extent; ++k)
          block[size_t(JpegNaturalOrder[k])] = kind.Value(random, k);
        uint8_t full[64];
        JpegIdct8x8Portable(block.data(), full, 8);
        uint8_t sample = 0x5A;
        if (form.Sample(block.data(), &sample)) {
          ++computed;
          ASSERT_EQ(sample, full[0]) << form.Name << ", " << kind.Name << ", extent " << extent << ", trial " << trial;
        } else {
          ASSERT_EQ(sample, 0x5A) << form.Name << ", " << kind.Name << ": written though refused";
        }
      }
      // A picture's blocks are computed inline, not left to the general transforms.
      if (std::string(kind.Name) == "typical") {
        EXPECT_EQ(computed, 6000) << form.Name;
      }
    }
  }
}
