#include "gis/raster/GisJpegPixels.h"
#include "gis/raster/GisJpegSse2.h"

#include <algorithm>
#include <cstring>

#ifdef CARTEVA_JPEG_SSE2
#include <emmintrin.h>
// The byte shuffle of SSSE3, chosen at run time where the processor has it.
#if defined(__GNUC__) && !defined(__SSSE3__)
#include <tmmintrin.h>
#define CARTEVA_JPEG_SSSE3_DISPATCH 1
// And AVX2's 256-bit lanes for the 3-byte layouts.
#include <immintrin.h>
#endif
#endif

namespace {

// Saturation to 0..255 by table: the sums below stay within -512..767.
struct SaturationTable
{
  uint8_t Values[1280];
  constexpr SaturationTable() : Values()
  {
    for (int i = 0; i < 1280; ++i)
      Values[i] = uint8_t(i < 512 ? 0 : (i > 767 ? 255 : i - 512));
  }
};
constexpr SaturationTable Saturation;

inline uint8_t ClampSample(int value)
{
  return uint8_t(std::clamp(value, 0, 255));
}

// For the conversion's sums, whose range is known.
inline uint8_t Saturate(int value)
{
  return Saturation.Values[value + 512];
}

// The chroma terms of the integer conversion. Adding Y to the floor of a term equals the
// division of the whole sum by 1024 toward zero wherever the result survives clamping.
struct ChromaTerms
{
  int B, G, R;
};

inline ChromaTerms TermsOf(int cb, int cr)
{
  cb -= 128;
  cr -= 128;
  return {(1815 * cb) >> 10, (-352 * cb - 731 * cr) >> 10, (1436 * cr) >> 10};
}

inline void StorePixel(int y, const ChromaTerms &terms, uint8_t *out)
{
  out[0] = Saturate(y + terms.B);
  out[1] = Saturate(y + terms.G);
  out[2] = Saturate(y + terms.R);
}

void WriteGrey(const uint8_t (*blocks)[64], uint8_t *dst, int64_t stride)
{
  for (int row = 0; row < 8; ++row, dst += stride) {
    const uint8_t *y = blocks[0] + row * 8;
    for (int x = 0; x < 8; ++x) {
      dst[2 * x] = y[x];
      dst[2 * x + 1] = 128;
    }
  }
}

#ifdef CARTEVA_JPEG_SSE2
// Four 3-byte groups at bytes 0, 3, 6 and 9 of v, each in a 32-bit lane (its top byte the next
// group's first, masked off by the caller).
inline __m128i SpreadTriples(__m128i v)
{
  const __m128i first = _mm_unpacklo_epi32(v, _mm_srli_si128(v, 3));
  const __m128i second = _mm_unpacklo_epi32(_mm_srli_si128(v, 6), _mm_srli_si128(v, 9));
  return _mm_unpacklo_epi64(first, second);
}

// The reverse: four pixels of 4 bytes (the top one zero) become 12 bytes at the vector's start.
inline __m128i PackTriples(__m128i pixels)
{
  const __m128i low = _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF);
  const __m128i high = _mm_set_epi32(0xFFFF, int32_t(0xFF000000u), 0xFFFF, int32_t(0xFF000000u));
  // Each 64-bit lane: its two pixels as 6 bytes; then the second lane's 6 bytes follow the first's.
  const __m128i pairs = _mm_or_si128(_mm_and_si128(pixels, low), _mm_and_si128(_mm_srli_epi64(pixels, 8), high));
  return _mm_or_si128(_mm_move_epi64(pairs), _mm_slli_si128(_mm_unpackhi_epi64(pairs, _mm_setzero_si128()), 6));
}

#endif

#ifdef CARTEVA_JPEG_SSSE3_DISPATCH
bool ProcessorHasSsse3();

// Where byte j of a row's 24 bytes of Y, Cb, Cr triples comes from: sample j / 3 of the Y and Cb
// rows held together (Y at 0-7, Cb at 8-15), or of the Cr row; 0x80 gives zero.
struct T_jpegTripleJoins
{
  alignas(16) uint8_t FromYCb[2][16]; // [first 16 bytes, last 8][byte]
  alignas(16) uint8_t FromCr[2][16];
  constexpr T_jpegTripleJoins() : FromYCb(), FromCr()
  {
    for (int part = 0; part < 2; ++part)
      for (int i = 0; i < 16; ++i) {
        const int j = 16 * part + i;
        const int channel = j % 3;
        const bool written = j < 24;
        FromYCb[part][i] = uint8_t(written && channel < 2 ? 8 * channel + j / 3 : 0x80);
        FromCr[part][i] = uint8_t(written && channel == 2 ? j / 3 : 0x80);
      }
  }
};
constexpr T_jpegTripleJoins JpegTripleJoins;

// Three 8-sample rows into 24 bytes of triples: four byte shuffles and two ORs a row.
[[gnu::target("ssse3")]] void Write444Ssse3(const uint8_t (*blocks)[64], uint8_t *dst, int64_t stride)
{
  const auto mask = [](const uint8_t *bytes) { return _mm_load_si128(reinterpret_cast<const __m128i *>(bytes)); };
  const __m128i yCbFirst = mask(JpegTripleJoins.FromYCb[0]), yCbLast = mask(JpegTripleJoins.FromYCb[1]);
  const __m128i crFirst = mask(JpegTripleJoins.FromCr[0]), crLast = mask(JpegTripleJoins.FromCr[1]);
  for (int row = 0; row < 8; ++row, dst += stride) {
    const __m128i yCb = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(blocks[0] + row * 8)),
                                           _mm_loadl_epi64(reinterpret_cast<const __m128i *>(blocks[1] + row * 8)));
    const __m128i cr = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(blocks[2] + row * 8));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst),
                     _mm_or_si128(_mm_shuffle_epi8(yCb, yCbFirst), _mm_shuffle_epi8(cr, crFirst)));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(dst + 16),
                     _mm_or_si128(_mm_shuffle_epi8(yCb, yCbLast), _mm_shuffle_epi8(cr, crLast)));
  }
}
#endif

void Write444(const uint8_t (*blocks)[64], uint8_t *dst, int64_t stride)
{
#ifdef CARTEVA_JPEG_SSSE3_DISPATCH
  if (ProcessorHasSsse3()) {
    Write444Ssse3(blocks, dst, stride);
    return;
  }
#endif
#ifdef CARTEVA_JPEG_SSE2
  // Each sample's Y, Cb, Cr in a 32-bit lane, then packed to 3 bytes each in registers.
  const __m128i zero = _mm_setzero_si128();
  for (int row = 0; row < 8; ++row, dst += stride) {
    const __m128i y = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(blocks[0] + row * 8));
    const __m128i cb = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(blocks[1] + row * 8));
    const __m128i cr = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(blocks[2] + row * 8));
    const __m128i yCb = _mm_unpacklo_epi8(y, cb);
    const __m128i crSpare = _mm_unpacklo_epi8(cr, zero);
    const __m128i first = PackTriples(_mm_unpacklo_epi16(yCb, crSpare));
    const __m128i second = PackTriples(_mm_unpackhi_epi16(yCb, crSpare));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), _mm_or_si128(first, _mm_slli_si128(second, 12)));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(dst + 16), _mm_srli_si128(second, 4));
  }
#else
  for (int row = 0; row < 8; ++row, dst += stride) {
    const uint8_t *y = blocks[0] + row * 8;
    const uint8_t *cb = blocks[1] + row * 8;
    const uint8_t *cr = blocks[2] + row * 8;
    for (int x = 0; x < 8; ++x) {
      dst[3 * x] = y[x];
      dst[3 * x + 1] = cb[x];
      dst[3 * x + 2] = cr[x];
    }
  }
#endif
}

// Packed pairs of one 8-sample Y row half: 4 pairs from y, their chroma from cb and cr at
// chroma columns 0 to 3.
inline void WritePairs(const uint8_t *y, const uint8_t *cb, const uint8_t *cr, uint8_t *dst)
{
  for (int p = 0; p < 4; ++p) {
    dst[4 * p] = y[2 * p];
    dst[4 * p + 1] = cb[p];
    dst[4 * p + 2] = y[2 * p + 1];
    dst[4 * p + 3] = cr[p];
  }
}

// One slot row of 16 samples as packed pairs: the left and right Y block rows and the 8 chroma
// samples of the row. Interleaving Y with the interleaved chroma gives Y Cb Y Cr.
inline void WriteSixteenPairs(const uint8_t *left, const uint8_t *right, const uint8_t *cb, const uint8_t *cr,
                              uint8_t *dst)
{
#ifdef CARTEVA_JPEG_SSE2
  const __m128i y = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(left)),
                                       _mm_loadl_epi64(reinterpret_cast<const __m128i *>(right)));
  const __m128i chroma = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(cb)),
                                           _mm_loadl_epi64(reinterpret_cast<const __m128i *>(cr)));
  _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), _mm_unpacklo_epi8(y, chroma));
  _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + 16), _mm_unpackhi_epi8(y, chroma));
#else
  WritePairs(left, cb, cr, dst);
  WritePairs(right, cb + 4, cr + 4, dst + 16);
#endif
}

void Write422(const uint8_t (*blocks)[64], uint8_t *dst, int64_t stride)
{
  for (int row = 0; row < 8; ++row, dst += stride)
    WriteSixteenPairs(blocks[0] + row * 8, blocks[1] + row * 8, blocks[2] + row * 8, blocks[3] + row * 8, dst);
}

// Vertically halved chroma keeps its full width: each sample takes the chroma of its own column
// (packing pairs would halve it again and lose the colour of every odd column).
void Write440(const uint8_t (*blocks)[64], uint8_t *dst, int64_t stride)
{
  for (int row = 0; row < 16; ++row, dst += stride) {
    const uint8_t *y = blocks[row / 8] + (row % 8) * 8;
    const uint8_t *cb = blocks[2] + (row / 2) * 8;
    const uint8_t *cr = blocks[3] + (row / 2) * 8;
    for (int x = 0; x < 8; ++x) {
      dst[3 * x] = y[x];
      dst[3 * x + 1] = cb[x];
      dst[3 * x + 2] = cr[x];
    }
  }
}

void Write420(const uint8_t (*blocks)[64], uint8_t *dst, int64_t stride)
{
  for (int row = 0; row < 16; ++row, dst += stride) {
    const uint8_t *left = blocks[(row / 8) * 2] + (row % 8) * 8;
    WriteSixteenPairs(left, left + 64, blocks[4] + (row / 2) * 8, blocks[5] + (row / 2) * 8, dst);
  }
}

#ifdef CARTEVA_JPEG_SSE2
// Sixteen pixels (eight packed pairs) at once, with the scalar code's exact arithmetic: the
// chroma terms as 32-bit multiply-adds shifted right by 10, the sums saturated to 0..255.
[[gnu::always_inline]] inline __m128i TermsOfPairs(__m128i chromaLo, __m128i chromaHi, __m128i factors)
{
  return _mm_packs_epi32(_mm_srai_epi32(_mm_madd_epi16(chromaLo, factors), 10),
                         _mm_srai_epi32(_mm_madd_epi16(chromaHi, factors), 10));
}

// One channel of sixteen pixels in pixel order. The pairs' bytes, read as 16-bit lanes, hold
// each pixel's Y in the low byte and the pair's Cb or Cr in the high byte, so that the high
// bytes are (Cb, Cr) couples ready for the multiply-adds; each pair's term serves both its
// pixels.
[[gnu::always_inline]] inline __m128i ChannelOfPairs(__m128i yLo, __m128i yHi, __m128i chromaLo, __m128i chromaHi, __m128i factors)
{
  const __m128i terms = TermsOfPairs(chromaLo, chromaHi, factors);
  return _mm_packus_epi16(_mm_add_epi16(yLo, _mm_unpacklo_epi16(terms, terms)),
                          _mm_add_epi16(yHi, _mm_unpackhi_epi16(terms, terms)));
}

// The B, G and R bytes of sixteen pixels (eight packed pairs), each channel in pixel order.
struct T_jpegSixteenPixels
{
  __m128i B, G, R;
};

// The blue and red terms of 16-bit chroma lanes c (biased to -128..127): (1815 c) >> 10 and
// (1436 c) >> 10 are the high halves of (c << 6) x 1815 and x 1436, with no rounding between.
[[gnu::always_inline]] inline __m128i SingleFactorTerms(__m128i chroma, __m128i factors)
{
  return _mm_mulhi_epi16(_mm_slli_epi16(chroma, 6), factors);
}

// One term of each 32-bit lane's couple (Pick 0xA0 the low, 0xF5 the high) in both its halves.
template <int Pick> [[gnu::always_inline]] inline __m128i SpreadTerms(__m128i terms)
{
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(terms, Pick), Pick);
}

[[gnu::always_inline]] inline T_jpegSixteenPixels ChannelsOfSixteenPixels(const uint8_t *pairs)
{
  const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pairs));
  const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pairs + 16));
  const __m128i low8 = _mm_set1_epi16(0xFF);
  const __m128i bias = _mm_set1_epi16(128);
  const __m128i yLo = _mm_and_si128(lo, low8);
  const __m128i yHi = _mm_and_si128(hi, low8);
  const __m128i chromaLo = _mm_sub_epi16(_mm_srli_epi16(lo, 8), bias);
  const __m128i chromaHi = _mm_sub_epi16(_mm_srli_epi16(hi, 8), bias);
  // The green factors: the Cb multiplier in each 32-bit lane's low half, the Cr one in its high.
  const __m128i factorG = _mm_set1_epi32(int32_t((uint32_t(uint16_t(-731)) << 16) | uint16_t(-352)));
  // Blue and red from the single-factor terms of each (Cb, Cr) couple: each pair's term spread
  // over its two pixels. Green sums two products before its shift and keeps the multiply-adds.
  const __m128i blueRed = _mm_set1_epi32(int32_t((uint32_t(1436) << 16) | 1815));
  const __m128i termsLo = SingleFactorTerms(chromaLo, blueRed);
  const __m128i termsHi = SingleFactorTerms(chromaHi, blueRed);
  constexpr int Blue = 0xA0; // lanes 0, 0, 2, 2 of each half
  constexpr int Red = 0xF5;  // lanes 1, 1, 3, 3
  const __m128i b = _mm_packus_epi16(_mm_add_epi16(yLo, SpreadTerms<Blue>(termsLo)), _mm_add_epi16(yHi, SpreadTerms<Blue>(termsHi)));
  const __m128i r = _mm_packus_epi16(_mm_add_epi16(yLo, SpreadTerms<Red>(termsLo)), _mm_add_epi16(yHi, SpreadTerms<Red>(termsHi)));
  return {b, ChannelOfPairs(yLo, yHi, chromaLo, chromaHi, factorG), r};
}

// Sixteen pixels stored as 48 bytes B, G, R, with SSE2 alone.
[[gnu::always_inline]] inline void StoreSixteenPixels(const T_jpegSixteenPixels &p, uint8_t *out)
{
  const __m128i zero = _mm_setzero_si128();
  const __m128i bgLo = _mm_unpacklo_epi8(p.B, p.G);
  const __m128i bgHi = _mm_unpackhi_epi8(p.B, p.G);
  const __m128i rLo = _mm_unpacklo_epi8(p.R, zero);
  const __m128i rHi = _mm_unpackhi_epi8(p.R, zero);
  // Four pixels of 4 bytes per vector, packed to 12 bytes each and laid end to end.
  const __m128i p0 = PackTriples(_mm_unpacklo_epi16(bgLo, rLo));
  const __m128i p1 = PackTriples(_mm_unpackhi_epi16(bgLo, rLo));
  const __m128i p2 = PackTriples(_mm_unpacklo_epi16(bgHi, rHi));
  const __m128i p3 = PackTriples(_mm_unpackhi_epi16(bgHi, rHi));
  _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_or_si128(p0, _mm_slli_si128(p1, 12)));
  _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 16), _mm_or_si128(_mm_srli_si128(p1, 4), _mm_slli_si128(p2, 8)));
  _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 32), _mm_or_si128(_mm_srli_si128(p2, 8), _mm_slli_si128(p3, 4)));
}

// groups x 16 pixels from groups x 8 packed pairs.
void ConvertPairGroupsSse2(const uint8_t *pairs, int groups, uint8_t *out)
{
  for (int g = 0; g < groups; ++g, pairs += 32, out += 48)
    StoreSixteenPixels(ChannelsOfSixteenPixels(pairs), out);
}

#ifdef CARTEVA_JPEG_SSSE3_DISPATCH
// Where output byte j of a 48-byte run of B, G, R triples comes from within the 16 bytes of one
// channel: pixel j / 3 when the byte is that channel's, else nothing (0x80 gives zero).
struct T_jpegShuffleMasks
{
  alignas(16) uint8_t Masks[3][3][16]; // [16-byte part of the output][channel][byte]
  constexpr T_jpegShuffleMasks() : Masks()
  {
    for (int part = 0; part < 3; ++part)
      for (int channel = 0; channel < 3; ++channel)
        for (int i = 0; i < 16; ++i) {
          const int j = 16 * part + i;
          Masks[part][channel][i] = uint8_t(j % 3 == channel ? j / 3 : 0x80);
        }
  }
};
constexpr T_jpegShuffleMasks JpegBgrShuffles;

// The same with the byte shuffle: three shuffles and two ORs for each 16 bytes written.
[[gnu::target("ssse3")]] void ConvertPairGroupsSsse3(const uint8_t *pairs, int groups, uint8_t *out)
{
  __m128i masks[3][3];
  for (int part = 0; part < 3; ++part)
    for (int channel = 0; channel < 3; ++channel)
      masks[part][channel] = _mm_load_si128(reinterpret_cast<const __m128i *>(JpegBgrShuffles.Masks[part][channel]));
  for (int g = 0; g < groups; ++g, pairs += 32, out += 48) {
    const T_jpegSixteenPixels p = ChannelsOfSixteenPixels(pairs);
    for (int part = 0; part < 3; ++part)
      _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 16 * part),
                       _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(p.B, masks[part][0]),
                                                 _mm_shuffle_epi8(p.G, masks[part][1])),
                                    _mm_shuffle_epi8(p.R, masks[part][2])));
  }
}

bool ProcessorHasSsse3()
{
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
#endif

#ifdef CARTEVA_JPEG_SSSE3_DISPATCH
void ConvertPairGroupPairsAvx2(const uint8_t *pairs, int count, uint8_t *out);
bool ProcessorHasAvx2();
#endif

// groups x 16 pixels from packed pairs, with AVX2 or the byte shuffle where the format and
// processor allow.
void ConvertPairGroups(const T_jpegLineFormat &format, const uint8_t *pairs, int groups, uint8_t *out)
{
#ifdef CARTEVA_JPEG_SSSE3_DISPATCH
  if (!format.PlainSse2 && !format.NoAvx2 && ProcessorHasAvx2()) {
    const int doubled = groups / 2;
    ConvertPairGroupPairsAvx2(pairs, doubled, out);
    pairs += 64 * doubled;
    out += 96 * doubled;
    groups -= 2 * doubled;
  }
  if (!format.PlainSse2 && ProcessorHasSsse3()) {
    ConvertPairGroupsSsse3(pairs, groups, out);
    return;
  }
#else
  (void)format;
#endif
  ConvertPairGroupsSse2(pairs, groups, out);
}

// Eight pixels, each in a 32-bit lane (four in lo, four in hi) with Y in its low byte, Cb in the
// next and Cr at crShift, converted in the same arithmetic and written as exactly 24 bytes.
void ConvertEightLanes(__m128i lo, __m128i hi, int crShift, uint8_t *out)
{
  const __m128i low8 = _mm_set1_epi32(0xFF);
  auto field = [&](int shift) {
    return _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(lo, shift), low8),
                           _mm_and_si128(_mm_srli_epi32(hi, shift), low8));
  };
  const __m128i y = field(0);
  const __m128i bias = _mm_set1_epi16(128);
  const __m128i cb = _mm_sub_epi16(field(8), bias);
  const __m128i cr = _mm_sub_epi16(field(crShift), bias);
  const __m128i chromaLo = _mm_unpacklo_epi16(cb, cr);
  const __m128i chromaHi = _mm_unpackhi_epi16(cb, cr);
  const __m128i factorB = _mm_set1_epi32(1815);
  const __m128i factorG = _mm_set1_epi32(int32_t((uint32_t(uint16_t(-731)) << 16) | uint16_t(-352)));
  const __m128i factorR = _mm_set1_epi32(int32_t(uint32_t(1436) << 16));
  const __m128i zero = _mm_setzero_si128();
  auto channel = [&](__m128i factors) {
    return _mm_packus_epi16(_mm_add_epi16(y, TermsOfPairs(chromaLo, chromaHi, factors)), zero);
  };
  const __m128i bg = _mm_unpacklo_epi8(channel(factorB), channel(factorG));
  const __m128i r = _mm_unpacklo_epi8(channel(factorR), zero);
  const __m128i first = PackTriples(_mm_unpacklo_epi16(bg, r));  // pixels 0-3: bytes 0-11
  const __m128i second = PackTriples(_mm_unpackhi_epi16(bg, r)); // pixels 4-7: bytes 12-23
  _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_or_si128(first, _mm_slli_si128(second, 12)));
  _mm_storel_epi64(reinterpret_cast<__m128i *>(out + 16), _mm_srli_si128(second, 4));
}

// Eight pixels of 3 bytes each (Y, Cb, Cr), each with its own chroma: reads exactly their 24
// bytes.
void ConvertEightSamples(const uint8_t *samples, uint8_t *out)
{
  const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i *>(samples));
  const __m128i tail = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(samples + 16));
  const __m128i rest = _mm_or_si128(_mm_srli_si128(head, 12), _mm_slli_si128(tail, 4));
  ConvertEightLanes(SpreadTriples(head), SpreadTriples(rest), 16, out);
}

#ifdef CARTEVA_JPEG_SSSE3_DISPATCH
// Where byte k of one channel of sixteen 3-byte samples (Y, Cb, Cr) comes from within the 16
// bytes of one part of their 48: byte 3k + channel when it lies in that part, else nothing.
struct T_jpegTripleMasks
{
  alignas(16) uint8_t Masks[3][3][16]; // [16-byte part of the input][channel][sample]
  constexpr T_jpegTripleMasks() : Masks()
  {
    for (int part = 0; part < 3; ++part)
      for (int channel = 0; channel < 3; ++channel)
        for (int k = 0; k < 16; ++k) {
          const int j = 3 * k + channel;
          Masks[part][channel][k] = uint8_t(j / 16 == part ? j % 16 : 0x80);
        }
  }
};
constexpr T_jpegTripleMasks JpegTripleShuffles;

// groups x 16 samples of 3 bytes (each with its own chroma) split into their channels with the
// byte shuffle, converted in the arithmetic of ConvertEightLanes (blue and red as single-factor
// terms, SingleFactorTerms) and laid out as B, G, R with the shuffle again.
[[gnu::target("ssse3")]] void ConvertSampleGroupsSsse3(const uint8_t *samples, int groups, uint8_t *out)
{
  __m128i split[3][3];
  __m128i join[3][3];
  for (int part = 0; part < 3; ++part)
    for (int channel = 0; channel < 3; ++channel) {
      split[part][channel] =
          _mm_load_si128(reinterpret_cast<const __m128i *>(JpegTripleShuffles.Masks[part][channel]));
      join[part][channel] = _mm_load_si128(reinterpret_cast<const __m128i *>(JpegBgrShuffles.Masks[part][channel]));
    }
  const __m128i zero = _mm_setzero_si128();
  const __m128i bias = _mm_set1_epi16(128);
  const __m128i blueFactor = _mm_set1_epi16(1815);
  const __m128i redFactor = _mm_set1_epi16(1436);
  const __m128i factorG = _mm_set1_epi32(int32_t((uint32_t(uint16_t(-731)) << 16) | uint16_t(-352)));
  for (int g = 0; g < groups; ++g, samples += 48, out += 48) {
    const __m128i part[3] = {_mm_loadu_si128(reinterpret_cast<const __m128i *>(samples)),
                             _mm_loadu_si128(reinterpret_cast<const __m128i *>(samples + 16)),
                             _mm_loadu_si128(reinterpret_cast<const __m128i *>(samples + 32))};
    __m128i channel[3];
    for (int c = 0; c < 3; ++c)
      channel[c] = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(part[0], split[0][c]), _mm_shuffle_epi8(part[1], split[1][c])),
                                _mm_shuffle_epi8(part[2], split[2][c]));
    const __m128i yLo = _mm_unpacklo_epi8(channel[0], zero);
    const __m128i yHi = _mm_unpackhi_epi8(channel[0], zero);
    const __m128i cbLo = _mm_sub_epi16(_mm_unpacklo_epi8(channel[1], zero), bias);
    const __m128i cbHi = _mm_sub_epi16(_mm_unpackhi_epi8(channel[1], zero), bias);
    const __m128i crLo = _mm_sub_epi16(_mm_unpacklo_epi8(channel[2], zero), bias);
    const __m128i crHi = _mm_sub_epi16(_mm_unpackhi_epi8(channel[2], zero), bias);
    // (Cb, Cr) couples of samples 0-3, 4-7, 8-11 and 12-15.
    const __m128i couples[4] = {_mm_unpacklo_epi16(cbLo, crLo), _mm_unpackhi_epi16(cbLo, crLo),
                                _mm_unpacklo_epi16(cbHi, crHi), _mm_unpackhi_epi16(cbHi, crHi)};
    auto convert = [&](__m128i factors) {
      return _mm_packus_epi16(_mm_add_epi16(yLo, TermsOfPairs(couples[0], couples[1], factors)),
                              _mm_add_epi16(yHi, TermsOfPairs(couples[2], couples[3], factors)));
    };
    const __m128i blue = _mm_packus_epi16(_mm_add_epi16(yLo, SingleFactorTerms(cbLo, blueFactor)),
                                          _mm_add_epi16(yHi, SingleFactorTerms(cbHi, blueFactor)));
    const __m128i red = _mm_packus_epi16(_mm_add_epi16(yLo, SingleFactorTerms(crLo, redFactor)),
                                         _mm_add_epi16(yHi, SingleFactorTerms(crHi, redFactor)));
    const __m128i bgr[3] = {blue, convert(factorG), red};
    for (int p = 0; p < 3; ++p)
      _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 16 * p),
                       _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(bgr[0], join[p][0]), _mm_shuffle_epi8(bgr[1], join[p][1])),
                                    _mm_shuffle_epi8(bgr[2], join[p][2])));
  }
}
// SingleFactorTerms in 256 bits.
[[gnu::target("avx2")]] inline __m256i SingleFactorTerms256(__m256i chroma, __m256i factors)
{
  return _mm256_mulhi_epi16(_mm256_slli_epi16(chroma, 6), factors);
}

// TermsOfPairs in 256 bits: the green terms of two vectors of (Cb, Cr) couples, lane by lane.
[[gnu::target("avx2")]] inline __m256i TermsOfPairs256(__m256i first, __m256i second, __m256i factors)
{
  return _mm256_packs_epi32(_mm256_srai_epi32(_mm256_madd_epi16(first, factors), 10),
                            _mm256_srai_epi32(_mm256_madd_epi16(second, factors), 10));
}

// Two groups of sixteen samples at once, one in each 128-bit lane: every step of
// ConvertSampleGroupsSsse3 stays within its lane, so each lane gives its group's bytes.
[[gnu::target("avx2")]] void ConvertSampleGroupPairsAvx2(const uint8_t *samples, int pairs, uint8_t *out)
{
  __m256i split[3][3];
  __m256i join[3][3];
  for (int part = 0; part < 3; ++part)
    for (int channel = 0; channel < 3; ++channel) {
      split[part][channel] = _mm256_broadcastsi128_si256(
          _mm_load_si128(reinterpret_cast<const __m128i *>(JpegTripleShuffles.Masks[part][channel])));
      join[part][channel] = _mm256_broadcastsi128_si256(
          _mm_load_si128(reinterpret_cast<const __m128i *>(JpegBgrShuffles.Masks[part][channel])));
    }
  const __m256i zero = _mm256_setzero_si256();
  const __m256i bias = _mm256_set1_epi16(128);
  const __m256i blueFactor = _mm256_set1_epi16(1815);
  const __m256i redFactor = _mm256_set1_epi16(1436);
  const __m256i factorG = _mm256_set1_epi32(int32_t((uint32_t(uint16_t(-731)) << 16) | uint16_t(-352)));
  for (int g = 0; g < pairs; ++g, samples += 96, out += 96) {
    __m256i part[3];
    for (int p = 0; p < 3; ++p)
      part[p] = _mm256_inserti128_si256(
          _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(samples + 16 * p))),
          _mm_loadu_si128(reinterpret_cast<const __m128i *>(samples + 48 + 16 * p)), 1);
    __m256i channel[3];
    for (int c = 0; c < 3; ++c)
      channel[c] = _mm256_or_si256(
          _mm256_or_si256(_mm256_shuffle_epi8(part[0], split[0][c]), _mm256_shuffle_epi8(part[1], split[1][c])),
          _mm256_shuffle_epi8(part[2], split[2][c]));
    const __m256i yLo = _mm256_unpacklo_epi8(channel[0], zero);
    const __m256i yHi = _mm256_unpackhi_epi8(channel[0], zero);
    const __m256i cbLo = _mm256_sub_epi16(_mm256_unpacklo_epi8(channel[1], zero), bias);
    const __m256i cbHi = _mm256_sub_epi16(_mm256_unpackhi_epi8(channel[1], zero), bias);
    const __m256i crLo = _mm256_sub_epi16(_mm256_unpacklo_epi8(channel[2], zero), bias);
    const __m256i crHi = _mm256_sub_epi16(_mm256_unpackhi_epi8(channel[2], zero), bias);
    const __m256i blue = _mm256_packus_epi16(_mm256_add_epi16(yLo, SingleFactorTerms256(cbLo, blueFactor)),
                                             _mm256_add_epi16(yHi, SingleFactorTerms256(cbHi, blueFactor)));
    const __m256i red = _mm256_packus_epi16(_mm256_add_epi16(yLo, SingleFactorTerms256(crLo, redFactor)),
                                            _mm256_add_epi16(yHi, SingleFactorTerms256(crHi, redFactor)));
    const __m256i green = _mm256_packus_epi16(
        _mm256_add_epi16(yLo, TermsOfPairs256(_mm256_unpacklo_epi16(cbLo, crLo), _mm256_unpackhi_epi16(cbLo, crLo), factorG)),
        _mm256_add_epi16(yHi, TermsOfPairs256(_mm256_unpacklo_epi16(cbHi, crHi), _mm256_unpackhi_epi16(cbHi, crHi), factorG)));
    for (int p = 0; p < 3; ++p) {
      const __m256i bytes = _mm256_or_si256(
          _mm256_or_si256(_mm256_shuffle_epi8(blue, join[p][0]), _mm256_shuffle_epi8(green, join[p][1])),
          _mm256_shuffle_epi8(red, join[p][2]));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 16 * p), _mm256_castsi256_si128(bytes));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 48 + 16 * p), _mm256_extracti128_si256(bytes, 1));
    }
  }
}

// Two groups of eight packed pairs at once, one in each 128-bit lane, in the steps of
// ChannelsOfSixteenPixels and ConvertPairGroupsSsse3, all within their lanes.
[[gnu::target("avx2")]] void ConvertPairGroupPairsAvx2(const uint8_t *pairs, int count, uint8_t *out)
{
  __m256i join[3][3];
  for (int part = 0; part < 3; ++part)
    for (int channel = 0; channel < 3; ++channel)
      join[part][channel] = _mm256_broadcastsi128_si256(
          _mm_load_si128(reinterpret_cast<const __m128i *>(JpegBgrShuffles.Masks[part][channel])));
  const __m256i low8 = _mm256_set1_epi16(0xFF);
  const __m256i bias = _mm256_set1_epi16(128);
  const __m256i blueRed = _mm256_set1_epi32(int32_t((uint32_t(1436) << 16) | 1815));
  const __m256i factorG = _mm256_set1_epi32(int32_t((uint32_t(uint16_t(-731)) << 16) | uint16_t(-352)));
  for (int g = 0; g < count; ++g, pairs += 64, out += 96) {
    const __m256i lo = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(pairs))),
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(pairs + 32)), 1);
    const __m256i hi = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(pairs + 16))),
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(pairs + 48)), 1);
    const __m256i yLo = _mm256_and_si256(lo, low8);
    const __m256i yHi = _mm256_and_si256(hi, low8);
    const __m256i chromaLo = _mm256_sub_epi16(_mm256_srli_epi16(lo, 8), bias);
    const __m256i chromaHi = _mm256_sub_epi16(_mm256_srli_epi16(hi, 8), bias);
    const __m256i termsLo = SingleFactorTerms256(chromaLo, blueRed);
    const __m256i termsHi = SingleFactorTerms256(chromaHi, blueRed);
    const __m256i blue = _mm256_packus_epi16(
        _mm256_add_epi16(yLo, _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(termsLo, 0xA0), 0xA0)),
        _mm256_add_epi16(yHi, _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(termsHi, 0xA0), 0xA0)));
    const __m256i red = _mm256_packus_epi16(
        _mm256_add_epi16(yLo, _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(termsLo, 0xF5), 0xF5)),
        _mm256_add_epi16(yHi, _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(termsHi, 0xF5), 0xF5)));
    const __m256i greenTerms = TermsOfPairs256(chromaLo, chromaHi, factorG);
    const __m256i green = _mm256_packus_epi16(_mm256_add_epi16(yLo, _mm256_unpacklo_epi16(greenTerms, greenTerms)),
                                              _mm256_add_epi16(yHi, _mm256_unpackhi_epi16(greenTerms, greenTerms)));
    for (int p = 0; p < 3; ++p) {
      const __m256i bytes = _mm256_or_si256(
          _mm256_or_si256(_mm256_shuffle_epi8(blue, join[p][0]), _mm256_shuffle_epi8(green, join[p][1])),
          _mm256_shuffle_epi8(red, join[p][2]));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 16 * p), _mm256_castsi256_si128(bytes));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 48 + 16 * p), _mm256_extracti128_si256(bytes, 1));
    }
  }
}

bool ProcessorHasAvx2()
{
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

// Eight pixels at half scale from eight packed pairs: the even column's Y and the pair's chroma.
void ConvertEightPairFirsts(const uint8_t *pairs, uint8_t *out)
{
  ConvertEightLanes(_mm_loadu_si128(reinterpret_cast<const __m128i *>(pairs)),
                    _mm_loadu_si128(reinterpret_cast<const __m128i *>(pairs + 16)), 24, out);
}

// The same at a quarter: every other pair of sixteen.
void ConvertEightPairFirstsAtQuarter(const uint8_t *pairs, uint8_t *out)
{
  const auto evenPairs = [&](int at) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pairs + at));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pairs + at + 16));
    return _mm_unpacklo_epi64(_mm_shuffle_epi32(first, 0x08), _mm_shuffle_epi32(second, 0x08));
  };
  ConvertEightLanes(evenPairs(0), evenPairs(32), 24, out);
}
#endif

int ConvertSamples(const T_jpegLineFormat &format, const uint8_t *row, int skip, int count, uint8_t *out)
{
  const int step = std::max(format.Step, 1);
  const int64_t advance = 3 * int64_t(step);
  const uint8_t *s = row + advance * skip;
  const bool copy = format.Layout == jpegLayout444 && (format.ComponentsJpeg == 1 || format.ComponentsJpeg == 2);
  if (copy) {
    const bool reverse = format.ComponentsJpeg == 2;
    for (int i = 0; i < count; ++i, s += advance, out += 3) {
      out[0] = s[reverse ? 2 : 0];
      out[1] = s[1];
      out[2] = s[reverse ? 0 : 2];
    }
  } else {
    int i = 0;
#ifdef CARTEVA_JPEG_SSE2
    if (!format.Portable && step == 1) {
#ifdef CARTEVA_JPEG_SSSE3_DISPATCH
      if (!format.PlainSse2 && !format.NoAvx2 && ProcessorHasAvx2()) {
        const int pairs = count / 32;
        ConvertSampleGroupPairsAvx2(s, pairs, out);
        i = 32 * pairs;
        s += 96 * pairs;
        out += 96 * pairs;
      }
      if (!format.PlainSse2 && ProcessorHasSsse3()) {
        const int groups = (count - i) / 16;
        ConvertSampleGroupsSsse3(s, groups, out);
        i += 16 * groups;
        s += 48 * groups;
        out += 48 * groups;
      }
#endif
      for (; i + 8 <= count; i += 8, s += 24, out += 24)
        ConvertEightSamples(s, out);
    }
#endif
    for (; i < count; ++i, s += advance, out += 3)
      StorePixel(s[0], TermsOf(s[1], s[2]), out);
  }
  return 3 * count;
}

// Packed pairs read at a scale: each pixel is the even column of a pair, with the pair's chroma.
int ConvertPairsAtStep(const T_jpegLineFormat &format, const uint8_t *row, int skip, int count, uint8_t *out)
{
  const int64_t advance = 2 * int64_t(format.Step);
  const uint8_t *pair = row + advance * skip;
  if (format.OnlyBlue) {
    for (int i = 0; i < count; ++i, pair += advance)
      out[i] = Saturate(pair[0] + ((1815 * (pair[1] - 128)) >> 10));
    return count;
  }
  int i = 0;
#ifdef CARTEVA_JPEG_SSE2
  if (!format.Portable && format.Step == 2)
    for (; i + 8 <= count; i += 8, pair += 32, out += 24)
      ConvertEightPairFirsts(pair, out);
  if (!format.Portable && format.Step == 4)
    for (; i + 8 <= count; i += 8, pair += 64, out += 24)
      ConvertEightPairFirstsAtQuarter(pair, out);
#endif
  for (; i < count; ++i, pair += advance, out += 3)
    StorePixel(pair[0], TermsOf(pair[1], pair[3]), out);
  return 3 * count;
}

int ConvertPairs(const T_jpegLineFormat &format, const uint8_t *row, int skip, int count, uint8_t *out)
{
  uint8_t *start = out;
  int x = skip;
  const int end = skip + count;
  if (format.OnlyBlue) {
    for (; x < end; ++x) {
      const uint8_t *pair = row + 4 * int64_t(x >> 1);
      *out++ = Saturate(pair[(x & 1) * 2] + ((1815 * (pair[1] - 128)) >> 10));
    }
    return int(out - start);
  }
  if (x < end && (x & 1)) {
    const uint8_t *pair = row + 4 * int64_t(x >> 1);
    StorePixel(pair[2], TermsOf(pair[1], pair[3]), out);
    out += 3;
    ++x;
  }
#ifdef CARTEVA_JPEG_SSE2
  if (!format.Portable) {
    const int groups = (end - x) / 16;
    ConvertPairGroups(format, row + 2 * int64_t(x), groups, out);
    x += 16 * groups;
    out += 48 * groups;
  }
#endif
  for (; x + 1 < end; x += 2, out += 6) {
    const uint8_t *pair = row + 2 * int64_t(x);
    const ChromaTerms terms = TermsOf(pair[1], pair[3]);
    StorePixel(pair[0], terms, out);
    StorePixel(pair[2], terms, out + 3);
  }
  if (x < end) {
    const uint8_t *pair = row + 2 * int64_t(x);
    StorePixel(pair[0], TermsOf(pair[1], pair[3]), out);
    out += 3;
  }
  return int(out - start);
}

// Where the samples of an MCU come from: block and position of Y, Cb and Cr for an MCU row and
// column, by layout.
struct McuSample
{
  const uint8_t *Y, *Cb, *Cr;
};

inline McuSample SampleAt(T_jpegLayout layout, const uint8_t (*blocks)[64], int row, int col)
{
  static constexpr uint8_t Neutral = 128;
  switch (layout) {
  case jpegLayoutGrey: return {blocks[0] + row * 8 + col, &Neutral, &Neutral};
  case jpegLayout444: {
    const int at = row * 8 + col;
    return {blocks[0] + at, blocks[1] + at, blocks[2] + at};
  }
  case jpegLayout422: {
    const int chroma = row * 8 + col / 2;
    return {blocks[col / 8] + row * 8 + col % 8, blocks[2] + chroma, blocks[3] + chroma};
  }
  case jpegLayout440: {
    const int chroma = (row / 2) * 8 + col;
    return {blocks[row / 8] + (row % 8) * 8 + col, blocks[2] + chroma, blocks[3] + chroma};
  }
  case jpegLayout420:
  default: {
    const int chroma = (row / 2) * 8 + col / 2;
    return {blocks[(row / 8) * 2 + col / 8] + (row % 8) * 8 + col % 8, blocks[4] + chroma, blocks[5] + chroma};
  }
  }
}

} // namespace

void JpegWriteMcu(T_jpegLayout layout, const uint8_t (*blocks)[64], uint8_t *dst, int64_t stride)
{
  switch (layout) {
  case jpegLayoutGrey: WriteGrey(blocks, dst, stride); break;
  case jpegLayout444: Write444(blocks, dst, stride); break;
  case jpegLayout422: Write422(blocks, dst, stride); break;
  case jpegLayout440: Write440(blocks, dst, stride); break;
  case jpegLayout420: Write420(blocks, dst, stride); break;
  case jpegLayoutSpread: break; // its components' own factors decide: JpegWriteSpreadMcu
  }
}

namespace {

template <T_jpegLayout Layout, int Step> void WriteMcuAtStep(const uint8_t (*blocks)[64], uint8_t *dst, int64_t stride)
{
  constexpr int rows = Layout == jpegLayout440 || Layout == jpegLayout420 ? 16 : 8;
  constexpr int cols = Layout == jpegLayout422 || Layout == jpegLayout420 ? 16 : 8;
#pragma GCC unroll 8
  for (int row = 0; row < rows; row += Step) {
    uint8_t *line = dst + row * stride;
#pragma GCC unroll 8
    for (int col = 0; col < cols; col += Step) {
      const McuSample sample = SampleAt(Layout, blocks, row, col);
      if constexpr (JpegThreeBytesPerSample(Layout)) {
        line[3 * col] = *sample.Y;
        line[3 * col + 1] = *sample.Cb;
        line[3 * col + 2] = *sample.Cr;
      } else {
        // The pair of an even column: its Y first, then Cb, the pair's second Y, Cr.
        line[2 * col] = *sample.Y;
        line[2 * col + 1] = *sample.Cb;
        line[2 * col + 3] = *sample.Cr;
      }
    }
  }
}

template <int Step> void WriteMcuAtStepOf(T_jpegLayout layout, const uint8_t (*blocks)[64], uint8_t *dst, int64_t stride)
{
  switch (layout) {
  case jpegLayoutGrey: WriteMcuAtStep<jpegLayoutGrey, Step>(blocks, dst, stride); break;
  case jpegLayout444: WriteMcuAtStep<jpegLayout444, Step>(blocks, dst, stride); break;
  case jpegLayout422: WriteMcuAtStep<jpegLayout422, Step>(blocks, dst, stride); break;
  case jpegLayout440: WriteMcuAtStep<jpegLayout440, Step>(blocks, dst, stride); break;
  case jpegLayout420: WriteMcuAtStep<jpegLayout420, Step>(blocks, dst, stride); break;
  case jpegLayoutSpread: break; // its components' own factors decide: JpegWriteSpreadMcu
  }
}

// The stored components of pixel i of a slot row: packed pairs give each pixel its own first
// component and its pair's other two.
struct StoredSample
{
  int C0, C1, C2, C3;
};

StoredSample StoredSampleAt(const T_jpegLineFormat &format, const uint8_t *row, int x)
{
  const int64_t step = std::max(format.Step, 1);
  if (JpegPackedPairs(format.Layout)) {
    if (step > 1) {
      const uint8_t *pair = row + 2 * step * x;
      return {pair[0], pair[1], pair[3], 255};
    }
    const uint8_t *pair = row + 4 * int64_t(x >> 1);
    return {pair[(x & 1) * 2], pair[1], pair[3], 255};
  }
  const uint8_t *sample = row + JpegBytesPerSample(format.Layout) * step * x;
  return {sample[0], sample[1], sample[2], format.Layout == jpegLayoutSpread ? sample[3] : 255};
}

// Frames that are not YCbCr (RGB, CMYK, YCCK), and spread frames stored as they are, one pixel at
// a time.
int ConvertStoredComponents(const T_jpegLineFormat &format, const uint8_t *row, int skip, int count, uint8_t *out)
{
  const bool copy = format.ComponentsJpeg == 1 || format.ComponentsJpeg == 2;
  const bool onlyBlue = format.OnlyBlue && !copy;
  for (int i = 0; i < count; ++i) {
    const StoredSample s = StoredSampleAt(format, row, skip + i);
    if (copy) {
      const bool reverse = format.ComponentsJpeg == 2;
      out[0] = uint8_t(reverse ? s.C2 : s.C0);
      out[1] = uint8_t(s.C1);
      out[2] = uint8_t(reverse ? s.C0 : s.C2);
      out += 3;
      continue;
    }
    uint8_t bgr[3];
    switch (format.ColorSpace) {
    case jpegColorCMYK: JpegConvertCmyk(s.C0, s.C1, s.C2, s.C3, bgr); break;
    case jpegColorYCCK: JpegConvertYcck(s.C0, s.C1, s.C2, s.C3, bgr); break;
    case jpegColorRGB:
      bgr[0] = uint8_t(s.C2);
      bgr[1] = uint8_t(s.C1);
      bgr[2] = uint8_t(s.C0);
      break;
    default: StorePixel(s.C0, TermsOf(s.C1, s.C2), bgr); break;
    }
    if (onlyBlue) {
      *out++ = bgr[0];
      continue;
    }
    std::memcpy(out, bgr, 3);
    out += 3;
  }
  return onlyBlue ? count : 3 * count;
}

} // namespace

void JpegWriteMcuAtStep(T_jpegLayout layout, const uint8_t (*blocks)[64], uint8_t *dst, int64_t stride, int step)
{
  switch (step) {
  case 2: WriteMcuAtStepOf<2>(layout, blocks, dst, stride); break;
  case 4: WriteMcuAtStepOf<4>(layout, blocks, dst, stride); break;
  case 8: WriteMcuAtStepOf<8>(layout, blocks, dst, stride); break;
  default: JpegWriteMcu(layout, blocks, dst, stride); break;
  }
}

int JpegConvertRow(const T_jpegLineFormat &format, const uint8_t *row, int skip, int count, uint8_t *out)
{
  if (count <= 0)
    return 0;
  if (format.Layout == jpegLayoutSpread || format.ColorSpace == jpegColorRGB)
    return ConvertStoredComponents(format, row, skip, count, out);
  if (JpegThreeBytesPerSample(format.Layout))
    return ConvertSamples(format, row, skip, count, out);
  return format.Step > 1 ? ConvertPairsAtStep(format, row, skip, count, out)
                         : ConvertPairs(format, row, skip, count, out);
}

void JpegConvertCmyk(int c, int m, int y, int k, uint8_t *bgr)
{
  bgr[0] = uint8_t((y * k + 127) / 255);
  bgr[1] = uint8_t((m * k + 127) / 255);
  bgr[2] = uint8_t((c * k + 127) / 255);
}

void JpegConvertYcck(int y, int cb, int cr, int k, uint8_t *bgr)
{
  uint8_t rgb[3];
  StorePixel(y, TermsOf(cb, cr), rgb);
  JpegConvertCmyk(255 - rgb[2], 255 - rgb[1], 255 - rgb[0], k, bgr);
}

void JpegWriteSpreadMcu(const T_jpegSampling &sampling, const uint8_t (*blocks)[64], uint8_t *dst,
                               int64_t stride, int step)
{
  step = std::max(step, 1);
  const int rows = 8 * sampling.VMax;
  const int columns = 8 * sampling.HMax;
  for (int row = 0; row < rows; row += step) {
    uint8_t *sample = dst + row * stride;
    for (int column = 0; column < columns; column += step, sample += 4 * step)
      for (int c = 0; c < sampling.Components; ++c) {
        const int y = row * sampling.V[c] / sampling.VMax;
        const int x = column * sampling.H[c] / sampling.HMax;
        sample[c] = blocks[sampling.First[c] + (y / 8) * sampling.H[c] + x / 8][(y % 8) * 8 + x % 8];
      }
  }
}
