// Damage met after the frame header is told: the decoder shows what it decoded and keeps the
// first problem's code (GisDecodeJpegPicture returns it), and bytes between segments are passed
// over as the encoders' own readers pass them over, counted.

#include "tests/gis/raster/JpegTestSupport.h"

#include "gis/core/GisJpegPicture.h"
#include "gis/raster/GisJpegResultCodes.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Reads every line (the last one first, which passes through every strip of a baseline image).
QImage ReadWholeJpeg(TGIS_JPEGDecoder &decoder)
{
  std::vector<uint8_t> line(size_t(decoder.Width()) * 3);
  decoder.DecodeLine(line.data(), decoder.Height() - 1, 0, decoder.Width());
  return JpegReadAllLines(decoder);
}

// The bytes with the insertion before the first segment with the marker (at its FF).
QByteArray InsertedBefore(const QByteArray &bytes, uchar marker, const QByteArray &insertion)
{
  // The search starts at 2 to pass the SOI, and it looks for the byte pair, not for a segment's
  // start.
  const qsizetype at = bytes.indexOf(QByteArray("\xFF", 1) + char(marker), 2);
  EXPECT_GT(at, 0);
  QByteArray result = bytes;
  return result.insert(at, insertion);
}

} // namespace

TEST(JpegDamageTold, SoundFixturesTellNoDamage)
{
  const QStringList names = QDir(JpegFixturePath(QString())).entryList({QStringLiteral("*.jpg")}, QDir::Files);
  ASSERT_FALSE(names.isEmpty());
  for (const QString &name : names) {
    if (name.contains(QLatin1String("arithmetic")))
      continue;
    SCOPED_TRACE(name.toStdString());
    auto decoder = JpegDecoderOver(JpegFixture(name));
    ASSERT_EQ(decoder->Initialize(gisLayerDormantOff), 0);
    std::vector<uint8_t> line(size_t(decoder->Width()) * 3);
    // After the last row, row 0 makes the decoder go back to rows it has passed, which must not
    // count as damage either.
    for (int y : {decoder->Height() - 1, 0})
      decoder->DecodeLine(line.data(), y, 0, decoder->Width());
    EXPECT_EQ(decoder->DamageCode(), 0) << decoder->DamageNote().toStdString();
    EXPECT_EQ(decoder->SkippedBytes(), 0);
    EXPECT_TRUE(decoder->DamageNote().isEmpty());
  }
}

TEST(JpegDamageTold, DamageAfterTheFrameHeaderIsToldWithItsCode)
{
  const QByteArray baseline = JpegFixture(QStringLiteral("rose_420.jpg"));
  const QByteArray progressive = JpegFixture(QStringLiteral("rose_progressive.jpg"));
  const JpegSegments baselineParts = SplitJpegSegments(baseline);
  // The rest begins at the FF of the SOS, so the subtraction gives its offset; the 14 bytes are
  // marker 2, length 2, component count 1, three components of 2 each and 3 closing bytes.
  const qsizetype scanData = baseline.size() - baselineParts.Rest.size() + 14; // after the 3-component SOS
  struct TCase
  {
    const char *What;
    QByteArray Bytes;
    uint16_t Code;
    bool GreyBottom; // a baseline image's last rows were never reached; a progressive one's DC was
  };
  // The bottom row tells how far decoding came. A cut baseline scan leaves its last rows without
  // data, while half of the progressive file already holds a coarse pass over the whole picture.
  const TCase cases[] = {
      {"the scan removed: the frame header, then EOI", JoinJpegSegments(baselineParts.Segments, "\xFF\xD9"),
       jpegResultNoScan, true},
      {"the data end before any scan", JoinJpegSegments(baselineParts.Segments, {}), 83, true},
      {"cut 40 bytes into its scan", baseline.left(scanData + 40), jpegResultScanCut, true},
      {"progressive, cut halfway", progressive.left(progressive.size() / 2), jpegResultScanCut, false},
      {"progressive, the scans removed", JoinJpegSegments(SplitJpegSegments(progressive).Segments, "\xFF\xD9"),
       jpegResultNoScan, true},
      {"progressive, a scan header's table beyond 3", [&] {
         // The inner search finds the first SOS and the outer one, starting 2 bytes later, the
         // second. Byte 6 of that segment holds the first component's table numbers, and 0x40 asks
         // for DC table 4. The first scan stays whole, so the bottom is not grey.
         QByteArray b = progressive;
         b[b.indexOf(QByteArray("\xFF\xDA", 2), b.indexOf(QByteArray("\xFF\xDA", 2)) + 2) + 6] = char(0x40);
         return b;
       }(),
       60, false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.What);
    auto decoder = JpegDecoderOver(c.Bytes);
    ASSERT_EQ(decoder->Initialize(gisLayerDormantOff), 0);
    EXPECT_EQ(decoder->DamageCode(), 0) << "nothing is known before the lines are asked for";
    const QImage shown = ReadWholeJpeg(*decoder);
    EXPECT_EQ(decoder->DamageCode(), c.Code);
    EXPECT_EQ(decoder->DamageNote(), JpegResultSentence(c.Code));
    const QRgb bottom = shown.pixel(shown.width() - 1, shown.height() - 1);
    // Blocks without coefficients give 0x808080: a zero sample shifted up by 128, with neutral
    // chroma. The comparison works both ways, so a bottom that should hold picture data must not
    // be grey.
    EXPECT_EQ((bottom & 0xFFFFFF) == 0x808080u, c.GreyBottom);
    uint16_t code = 0;
    // The one-call route must report the same code and show the same partial picture; both go to
    // RGB888 so that pixel formats do not matter.
    const QImage whole = GisDecodeJpegPicture(c.Bytes, &code);
    EXPECT_EQ(code, c.Code);
    EXPECT_EQ(whole.convertToFormat(QImage::Format_RGB888), shown.convertToFormat(QImage::Format_RGB888));
  }
}

TEST(JpegDamageTold, BytesBeforeAMarkerArePassedOverAndCounted)
{
  const QByteArray baseline = JpegFixture(QStringLiteral("rose_420.jpg"));
  const QByteArray progressive = JpegFixture(QStringLiteral("rose_progressive.jpg"));
  // An Adobe segment whose length leaves seven of its bytes outside it.
  const QByteArray cutAdobe("\xFF\xEE\x00\x07"
                            "Adobe\x00\x64\x00\x00\x00\x00\x01",
                            16);
  struct TCase
  {
    const char *What;
    QByteArray Original;
    QByteArray Damaged;
    int64_t Skipped;
  };
  // The Adobe length of 7 covers its own 2 bytes and the 5 of the name, leaving 7 outside. FF 00
  // is no marker, so both bytes count. In the last case 01 02 FF 00 make 4, while the two FFs
  // after them are fill before the marker's own FF and do not count.
  const TCase cases[] = {
      {"junk before the quantization tables", baseline, InsertedBefore(baseline, 0xDB, QByteArray("\x00\x11\x22", 3)), 3},
      {"FF 00 between segments", baseline, InsertedBefore(baseline, 0xC4, QByteArray("\xFF\x00", 2)), 2},
      {"an Adobe segment cut short", baseline, InsertedBefore(baseline, 0xC0, cutAdobe), 7},
      {"junk before the scan", baseline, InsertedBefore(baseline, 0xDA, "junk"), 4},
      {"junk and fill before a progressive scan", progressive,
       InsertedBefore(progressive, 0xDA, QByteArray("\x01\x02\xFF\x00\xFF\xFF", 6)), 4},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.What);
    auto decoder = JpegDecoderOver(c.Damaged);
    ASSERT_EQ(decoder->Initialize(gisLayerDormantOff), 0);
    const QImage shown = ReadWholeJpeg(*decoder);
    // No picture data is lost by passing over the junk, so the result must equal the undamaged
    // file's exactly, though a damage code is still set.
    EXPECT_EQ(shown, JpegDecodeBytes(c.Original));
    EXPECT_EQ(decoder->SkippedBytes(), c.Skipped);
    EXPECT_EQ(decoder->DamageCode(), jpegResultBytesSkipped);
    EXPECT_TRUE(decoder->DamageNote().contains(QStringLiteral("%1 bytes").arg(c.Skipped)))
        << decoder->DamageNote().toStdString();
  }
}

TEST(JpegDamageTold, AWorseProblemAfterSkippedBytesIsToldWithThem)
{
  const QByteArray baseline = JpegFixture(QStringLiteral("rose_420.jpg"));
  const QByteArray damaged = InsertedBefore(baseline, 0xDB, QByteArray("\x00\x11\x22", 3));
  auto decoder = JpegDecoderOver(damaged.left(damaged.size() - 300));
  ASSERT_EQ(decoder->Initialize(gisLayerDormantOff), 0);
  ReadWholeJpeg(*decoder);
  // The skipped bytes come first in the file, yet they do not hold the code against the cut scan;
  // they survive as a count in the note.
  EXPECT_EQ(decoder->DamageCode(), jpegResultScanCut);
  EXPECT_EQ(decoder->DamageNote(), JpegResultSentence(jpegResultScanCut) +
                                       QStringLiteral("; 3 bytes that belong to no segment were skipped before markers"));
}

TEST(JpegDamageTold, AnotherStreamOfTheSameHeadersStartsSound)
{
  const QByteArray whole = JpegFixture(QStringLiteral("rose_420.jpg"));
  const QByteArray cut = whole.left(whole.size() - 300);
  auto decoder = JpegDecoderOver(cut);
  ASSERT_EQ(decoder->Initialize(gisLayerDormantOff), 0);
  ReadWholeJpeg(*decoder);
  // Without damage to begin with, the check for 0 at the end would prove nothing.
  ASSERT_EQ(decoder->DamageCode(), jpegResultScanCut);
  TGIS_MemoryStream sound;
  sound.Write(whole.constData(), int32_t(whole.size()));
  sound.Seek(0, soBeginning);
  decoder->LoadFromStream(sound);
  // Reinitialize follows the load and must leave nothing of the cut stream behind: neither its
  // damage code nor its unfinished rows.
  ASSERT_EQ(decoder->Reinitialize(gisLayerDormantOff), 0);
  EXPECT_EQ(ReadWholeJpeg(*decoder), JpegDecodeBytes(whole));
  EXPECT_EQ(decoder->DamageCode(), 0);
}
