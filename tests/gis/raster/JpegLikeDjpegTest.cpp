// Files other encoders write and the decoder once refused or misread, made by cjpeg at test time
// and compared with djpeg's reading: scans of any subset of the components, sequential and
// progressive, and every sampling whose ratios are whole.

#include "tests/gis/raster/JpegReferenceTools.h"

#include <gtest/gtest.h>

namespace {

struct JpegToolCase
{
  const char *What;
  QStringList Options;
  QByteArray Scans;
};

// Decodes each case and holds it to djpeg's picture within one level, with no damage told.
void ExpectReadAsDjpegReadsThem(const std::vector<JpegToolCase> &cases)
{
  JpegReferenceTools tools;
  for (const JpegToolCase &c : cases) {
    SCOPED_TRACE(c.What);
    const QByteArray jpeg = tools.Cjpeg(c.Options, c.Scans);
    ASSERT_FALSE(jpeg.isEmpty());
    const QImage expected = tools.Djpeg(jpeg);
    ASSERT_FALSE(expected.isNull());
    auto decoder = JpegDecoderOver(jpeg);
    ASSERT_EQ(decoder->Initialize(gisLayerDormantOff), 0);
    const JpegDifference difference = JpegCompare(JpegReadAllLines(*decoder), expected);
    EXPECT_TRUE(difference.SameSize);
    EXPECT_LE(difference.Max, 1);
    EXPECT_EQ(decoder->DamageCode(), 0) << decoder->DamageNote().toStdString();
  }
}

QStringList Options(std::initializer_list<const char *> options)
{
  QStringList list;
  for (const char *option : options)
    list << QString::fromLatin1(option);
  return list;
}

} // namespace

TEST(JpegLikeDjpeg, ScansOfAnyComponentSubsetReadAsDjpegReadsThem)
{
  ExpectReadAsDjpegReadsThem({
      {"Y, then Cb and Cr together", Options({"-sample", "2x2"}), "0;\n1 2;\n"},
      {"Y and Cb together, then Cr", Options({"-sample", "1x1"}), "0 1;\n2;\n"},
      {"Y and Cr together, then Cb, at 2x1", Options({"-sample", "2x1"}), "0 2;\n1;\n"},
      {"progressive, DC of Cb and Cr together",
       Options({"-sample", "2x2"}),
       "0: 0-0, 0, 1;\n1 2: 0-0, 0, 0;\n0: 1-63, 0, 1;\n1: 1-63, 0, 0;\n2: 1-63, 0, 0;\n0: 0-0, 1, 0;\n"
       "0: 1-63, 1, 0;\n"},
      {"progressive, DC of Y and Cr together, Cb alone", Options({"-sample", "1x1"}),
       "0 2: 0-0, 0, 0;\n1: 0-0, 0, 0;\n0: 1-63, 0, 0;\n1: 1-63, 0, 0;\n2: 1-63, 0, 0;\n"},
  });
}

TEST(JpegLikeDjpeg, EverySamplingOfWholeRatiosReadsAsDjpegReadsIt)
{
  ExpectReadAsDjpegReadsThem({
      {"grey at 2x2", Options({"-grayscale", "-sample", "2x2"}), {}},
      {"grey at 4x1, progressive", Options({"-grayscale", "-sample", "4x1", "-progressive"}), {}},
      {"4:1:1", Options({"-sample", "4x1"}), {}},
      {"1x4", Options({"-sample", "1x4"}), {}},
      {"2x4", Options({"-sample", "2x4"}), {}},
      {"3x1", Options({"-sample", "3x1"}), {}},
      {"3x2", Options({"-sample", "3x2"}), {}},
      {"4x2", Options({"-sample", "4x2"}), {}},
      {"4x2, progressive", Options({"-sample", "4x2", "-progressive"}), {}},
      {"3x1, restart every MCU", Options({"-sample", "3x1", "-restart", "1B"}), {}},
      {"2x2 with Cb 1x2", Options({"-sample", "2x2,1x2,1x1"}), {}},
      {"2x2 with Cb and Cr 2x1", Options({"-sample", "2x2,2x1,2x1"}), {}},
      {"all three 2x1", Options({"-sample", "2x1,2x1,2x1"}), {}},
  });
}
