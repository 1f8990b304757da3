#pragma once

#include "gis/raster/GisJpegColorSpace.h"

#include <cstdint>

// How the blocks of an MCU are laid out and stored in a strip slot.
enum T_jpegLayout : uint8_t {
  jpegLayoutGrey,  // one component, packed pairs with neutral chroma
  jpegLayout444,   // three 1x1 components, 3 bytes per sample
  jpegLayout422,   // first component 2x1: 16x8 MCU, packed pairs
  jpegLayout440,   // first component 1x2: 8x16 MCU, 3 bytes per sample (its chroma is full width)
  jpegLayout420,   // first component 2x2: 16x16 MCU, packed pairs
  jpegLayoutSpread, // any other sampling (four components always): 4 bytes per sample, each
                    // component spread over the samples its own factors cover (JpegWriteSpreadMcu)
};

// Stores a decoded MCU (its blocks in frame order, 64 samples each) at full size into a slot:
// dst is the slot's first row at the MCU's first column, stride the bytes of a slot row. The
// spread layout is written by JpegWriteSpreadMcu, which needs the sampling factors.
void JpegWriteMcu(T_jpegLayout layout, const uint8_t (*blocks)[64], uint8_t *dst, int64_t stride);

// The scaled writers: only the samples whose row and column within the MCU are multiples of step
// (2, 4 or 8), each with its pair's chroma in the packed layouts (so a pair's second Y is not
// written); every other byte of the slot is left as it is. Step 1 is the full writer.
void JpegWriteMcuAtStep(T_jpegLayout layout, const uint8_t (*blocks)[64], uint8_t *dst, int64_t stride, int step);

// Whether the layout stores 3 bytes (Y, Cb, Cr) per sample rather than packed pairs.
constexpr bool JpegThreeBytesPerSample(T_jpegLayout layout)
{
  return layout == jpegLayout444 || layout == jpegLayout440;
}

// Whether the layout keeps packed pairs (Y0, Cb, Y1, Cr) of two samples.
constexpr bool JpegPackedPairs(T_jpegLayout layout)
{
  return layout == jpegLayoutGrey || layout == jpegLayout422 || layout == jpegLayout420;
}

// The bytes a sample takes in a slot row (a packed pair's two samples take 4).
constexpr int JpegBytesPerSample(T_jpegLayout layout)
{
  return layout == jpegLayoutSpread ? 4 : JpegThreeBytesPerSample(layout) ? 3 : 2;
}

// The sampling of a spread frame: its components, each one's factors and first block in the MCU,
// and the largest factors (the MCU is 8 HMax by 8 VMax samples).
struct T_jpegSampling
{
  int Components = 4;
  int H[4] = {1, 1, 1, 1};
  int V[4] = {1, 1, 1, 1};
  int First[4] = {0, 1, 2, 3};
  int HMax = 1;
  int VMax = 1;
};

// Stores a decoded spread MCU into a slot (4 bytes a sample, components in frame order),
// the samples whose row and column within the MCU are multiples of step (1 for all); a component
// of smaller factors gives each sample the value of the position it covers.
void JpegWriteSpreadMcu(const T_jpegSampling &sampling, const uint8_t (*blocks)[64], uint8_t *dst,
                               int64_t stride, int step);

// How a slot row becomes pixels.
struct T_jpegLineFormat
{
  T_jpegLayout Layout = jpegLayout444;
  int ComponentsJpeg = 0; // 0 convert, 1 copy, 2 copy reversed (3- and 4-byte layouts: the first three)
  T_jpegColorSpace ColorSpace = jpegColorYCbCr;
  bool OnlyBlue = false;  // one byte per pixel (packed layouts, decode mode 3)
  bool Portable = false;  // the plain C++ path even where a vector one is built
  bool PlainSse2 = false; // SSE2 alone even where the processor has the byte shuffle of SSSE3
  bool NoAvx2 = false;    // 128-bit vectors alone even where the processor has AVX2
  int Step = 1;           // sample columns per pixel: the scale (pixels of a packed layout then
                          // take the Y of their pair's even column)
};

// Converts count pixels of a slot row, pixel i from sample column (skip + i) x Step, B, G, R each
// (or B alone); returns the bytes written.
int JpegConvertRow(const T_jpegLineFormat &format, const uint8_t *row, int skip, int count, uint8_t *out);

// B, G, R of one pixel of inverted CMYK (255 no ink), the black applied: each colour is its
// component times K / 255, rounded.
void JpegConvertCmyk(int c, int m, int y, int k, uint8_t *bgr);
// B, G, R of one YCCK pixel: Y, Cb, Cr give the inverted C, M, Y complemented, then as CMYK.
void JpegConvertYcck(int y, int cb, int cr, int k, uint8_t *bgr);
