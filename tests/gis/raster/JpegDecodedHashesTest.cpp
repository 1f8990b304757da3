// The decoder's exact output, recorded as hashes of every line it gives at every scale: a faster
// decoding must give the very same bytes (the fixtures' distance to libjpeg-turbo is checked in
// JpegFixturesTest, the scaled samples against the full size in JpegScaleTest).

#include "tests/gis/raster/JpegTestSupport.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

// FNV-1a over every output line of the decoding at the scale, top to bottom.
uint64_t HashOfDecodedLines(const QByteArray &bytes, int scale, int componentsJpeg)
{
  auto decoder = JpegDecoderOver(bytes);
  // No recorded hash is 0, so a file the decoder refuses fails the comparison.
  if (decoder->Initialize(gisLayerDormantOff) != 0)
    return 0;
  decoder->SetComponentsJpeg(componentsJpeg);
  decoder->SetScale(scale);
  // The step comes from the decoder, not from the request: a frame it decodes whole is read at
  // full size whatever scale was asked for. That is why rows such as rose_progressive hold one
  // hash four times.
  const int step = std::max(decoder->Scale(), 1);
  // Rounded up, so that a partial last step still gives a sample: 70 pixels at 1/8 make (70 + 7) /
  // 8 = 9, and the last line asked for, 8 * 8 = 64, stays inside the picture.
  const int width = (decoder->Width() + step - 1) / step;
  const int height = (decoder->Height() + step - 1) / step;
  std::vector<uint8_t> line(size_t(width) * 3);
  // The state runs on from line to line, and neither the size nor the line ends enter it: the
  // sequence of bytes alone counts.
  uint64_t hash = 0xcbf29ce484222325u;
  for (int y = 0; y < height; ++y) {
    // The line number is in full-size pixels, the count in samples at the scale. Only the bytes
    // reported as written are hashed, so what an earlier line left in the buffer stays out, and a
    // line that comes out short changes the hash.
    const int written = decoder->DecodeLine(line.data(), y * step, 0, width);
    for (int i = 0; i < written; ++i)
      hash = (hash ^ line[size_t(i)]) * 0x100000001b3u;
  }
  return hash;
}

struct DecodedHashes
{
  const char *Name;       // fixture file, or "earth" for the sample picture
  // The setting shows in plasma_444, whose hashes differ between 0 and 1, but not in plasma_420,
  // whose hashes are the same for both.
  int ComponentsJpeg;     // 0 convert, 1 copy
  // The test pairs these by index with its list of scales, so both must keep the same order.
  uint64_t Hashes[4];     // at 1, 1/2, 1/4 and 1/8
};

// Some rows bear each other out: plasma_t_restart_mcu repeats all four hashes of plasma, and
// earth_desert and earth_desert_baseline agree at full size. Recording a new value for one of them
// alone would break that agreement.
const DecodedHashes Recorded[] = {
    {"plasma_444", 0, {0xe4b0ef4ed0424095u, 0xd7af9e2562a23229u, 0xeda6429195229adfu, 0x1c8e590e0a3e5cbau}},
    {"plasma_420", 0, {0x0b8372772e9053c2u, 0x9cb679210297e481u, 0x13a3ecf25a31861cu, 0x5c9c22b8667c7066u}},
    {"earth", 0, {0xca005627addcddb8u, 0x5e042d60192a5380u, 0xb4d90cec7da4fd33u, 0x967031ab588ef0e3u}},
    {"rose_444", 0, {0xf9e162c23377033eu, 0x472d69c2423011dau, 0xdbb4726d7effc7cbu, 0x89f613a39f214f71u}},
    {"rose_422", 0, {0x11864f19246950a6u, 0x8c5f051a64d4a772u, 0xf1a3f707707cc495u, 0xc72ef558c8a08826u}},
    {"rose_420", 0, {0x8b8296ca56e65b63u, 0xcd767acb7f5f1411u, 0xaa9db00299a7cd23u, 0xb8b7d62562cf103fu}},
    {"rose_440", 0, {0x539cb6b1d5580e67u, 0x31cab5b47236a9c5u, 0x04bfba568c585237u, 0x5df80336e31f35e5u}},
    {"rose_grey", 0, {0x82d28f6690a794d2u, 0x930828f3b08f6002u, 0x047056ad8cedc197u, 0x4b2256077f28f893u}},
    {"rose_cmyk", 0, {0x00268ee0fe2e3938u, 0x6f31dc5bdfce3691u, 0x2a6aeb7e2d0cec51u, 0x10f81c0b5fea7d2fu}},
    {"rose_restart_row", 0, {0x1e047932a9e18cc1u, 0xd5606fbb1dc89fa3u, 0x924e43cd7db21885u, 0x6ab311d3b7022d34u}},
    {"rose_restart_mcu", 0, {0xeb922f374b31cb81u, 0x51fc8a01ce73f3a6u, 0x4a65df98c45b9518u, 0x543f16b22c58f1f2u}},
    {"rose_progressive", 0, {0x1e047932a9e18cc1u, 0x1e047932a9e18cc1u, 0x1e047932a9e18cc1u, 0x1e047932a9e18cc1u}},
    {"rose_optimized", 0, {0x8d3bf3ff64aca8c9u, 0x8fd895109b8e15e3u, 0x952d74804d982998u, 0x34adaba854e704fdu}},
    {"rose_q100", 0, {0x215e7c66976a459bu, 0x144f9df312f629d2u, 0x8f8a8ab9904edc37u, 0x7d1e034ace07a04fu}},
    {"rose_scans", 0, {0x1e047932a9e18cc1u, 0x1e047932a9e18cc1u, 0x1e047932a9e18cc1u, 0x1e047932a9e18cc1u}},
    {"earth_ocean", 0, {0xe897a9d0a2b1c1c9u, 0x97623e7e70aa9395u, 0x5741a4f51c18af52u, 0xcbcec2806bd11b36u}},
    {"earth_desert", 0, {0x79ce5971bb5d92ffu, 0x79ce5971bb5d92ffu, 0x79ce5971bb5d92ffu, 0x79ce5971bb5d92ffu}},
    {"earth_desert_baseline", 0, {0x79ce5971bb5d92ffu, 0x43aa6b69b9899a3eu, 0x7e0dae26a2566b07u, 0x3495dc25a36d44a5u}},
    {"earth_coast", 0, {0xcb879ec5e3cee5b0u, 0xf7eea30331daec6eu, 0xe725b14b500e268du, 0x4ab2b10f4795844au}},
    {"earth_coast_grey", 0, {0x5a8ac01b013f1531u, 0x5a8ac01b013f1531u, 0x5a8ac01b013f1531u, 0x5a8ac01b013f1531u}},
    {"plasma", 0, {0x6365a4ccc28b4aa4u, 0xb971ea8f88038820u, 0x1010fce5f3393d4eu, 0x4b56674fc3e719adu}},
    {"plasma_t_progressive", 0, {0x6365a4ccc28b4aa4u, 0x6365a4ccc28b4aa4u, 0x6365a4ccc28b4aa4u, 0x6365a4ccc28b4aa4u}},
    {"plasma_t_restart_mcu", 0, {0x6365a4ccc28b4aa4u, 0xb971ea8f88038820u, 0x1010fce5f3393d4eu, 0x4b56674fc3e719adu}},
    {"plasma_444", 1, {0xe4e7a414d3fd28adu, 0x9076a6f4ba4b77dbu, 0x7f6dc9a96d5ed1d0u, 0xfe0c137fcec041f5u}},
    {"plasma_420", 1, {0x0b8372772e9053c2u, 0x9cb679210297e481u, 0x13a3ecf25a31861cu, 0x5c9c22b8667c7066u}},
};

} // namespace

TEST(JpegDecodedHashes, EveryFixtureDecodesToItsRecordedBytesAtEveryScale)
{
  const int scales[] = {1, 2, 4, 8};
  for (const DecodedHashes &c : Recorded) {
    const QString name = QString::fromLatin1(c.Name);
    const QByteArray bytes = name == QLatin1String("earth") ? ReadJpegBytes(JpegSamplePicturePath())
                                                            : JpegFixture(name + QStringLiteral(".jpg"));
    // An unreadable file ends the whole test here, while a wrong hash below lets the remaining
    // scales and rows run on.
    ASSERT_FALSE(bytes.isEmpty()) << c.Name;
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(HashOfDecodedLines(bytes, scales[i], c.ComponentsJpeg), c.Hashes[i])
          << c.Name << " components " << c.ComponentsJpeg << " at 1/" << scales[i];
  }
}
