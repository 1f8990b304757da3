// Decoded pixels against libjpeg-turbo's (djpeg -dct int -nosmooth, recorded as PNG), lossless
// transcodes against their source, and segments that must change nothing.

#include "tests/gis/raster/JpegTestSupport.h"

#include <QStringList>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

// Base names: each needs a .jpg to decode and a .png with the reference pixels beside it.
const char *const ReferencedFixtures[] = {
    "rose_444",         "rose_422",         "rose_420",     "rose_440",       "rose_grey",
    "rose_restart_row", "rose_restart_mcu", "rose_progressive", "rose_optimized", "rose_q100",
    "rose_scans",       "earth_ocean",      "earth_desert", "earth_coast",    "earth_coast_grey",
    "rose_cmyk",
};

} // namespace

TEST(JpegFixtures, EveryFixtureIsWithinFourLevelsOfTheReference)
{
  for (const char *name : ReferencedFixtures) {
    SCOPED_TRACE(name);
    // Starts at a value other than 0, so that a code left unset can't pass for success.
    uint16_t code = 99;
    const QImage decoded = JpegDecodeBytes(JpegFixture(QString::fromLatin1(name) + ".jpg"), &code);
    ASSERT_EQ(code, 0);
    const QImage reference(JpegFixturePath(QString::fromLatin1(name) + ".png"));
    ASSERT_FALSE(reference.isNull());
    const JpegDifference difference = JpegCompare(decoded, reference);
    EXPECT_TRUE(difference.SameSize);
    // The two limits catch different errors: a picture off by 2 levels everywhere stays within the
    // maximum of 4 but fails the mean.
    EXPECT_LE(difference.Max, 4);
    EXPECT_LT(difference.Mean, 1.0);
  }
}

TEST(JpegFixtures, TheSamplePictureIsWithinFourLevelsOfTheReference)
{
  uint16_t code = 99;
  const QImage decoded = JpegDecodeBytes(ReadJpegBytes(JpegSamplePicturePath()), &code);
  ASSERT_EQ(code, 0);
  // Checked before the copy below, which takes line numbers from a text file and relies on the
  // picture having those lines.
  ASSERT_EQ(decoded.size(), QSize(2048, 1024));
  const QImage reference(JpegFixturePath(QStringLiteral("earth_rows.png")));
  QFile rowsFile(JpegFixturePath(QStringLiteral("earth_rows.txt")));
  ASSERT_TRUE(rowsFile.open(QIODevice::ReadOnly));
  const QStringList rows = QString::fromLatin1(rowsFile.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // The PNG holds only chosen lines of the picture, stacked; the text file gives the source line
  // of each, in the same order. A different count would pair lines wrongly.
  ASSERT_EQ(rows.size(), reference.height());
  QImage picked(decoded.width(), int(rows.size()), QImage::Format_BGR888);
  // Copies width * 3 bytes, 2048 * 3 = 6144, and not the padded line length; this needs the
  // decoded image to have three bytes per pixel, in the order of the picked one.
  for (int i = 0; i < rows.size(); ++i)
    std::memcpy(picked.scanLine(i), decoded.constScanLine(rows[i].toInt()), size_t(decoded.width()) * 3);
  const JpegDifference difference = JpegCompare(picked, reference);
  EXPECT_LE(difference.Max, 4);
  EXPECT_LT(difference.Mean, 1.0);
}

// A lossless transcode stores the same coefficients in another arrangement, so the pixels must be
// equal and no tolerance applies.
TEST(JpegFixtures, LosslessTranscodesGiveTheSourcePixels)
{
  for (const char *source : {"rose_420", "plasma"}) {
    const QImage original = JpegDecodeBytes(JpegFixture(QString::fromLatin1(source) + ".jpg"));
    ASSERT_FALSE(original.isNull()) << source;
    for (const char *transcode :
         {"progressive", "restart_row", "restart_mcu", "optimized", "optimized_progressive"}) {
      const QString name = QString::fromLatin1(source) + "_t_" + QString::fromLatin1(transcode) + ".jpg";
      SCOPED_TRACE(name.toStdString());
      uint16_t code = 99;
      const QImage decoded = JpegDecodeBytes(JpegFixture(name), &code);
      ASSERT_EQ(code, 0);
      EXPECT_EQ(decoded, original);
    }
  }
}

TEST(JpegFixtures, AFileWithoutHuffmanTablesUsesTheExampleTablesAndKeepsItsQuantization)
{
  const QByteArray original = JpegFixture(QStringLiteral("rose_420.jpg"));
  JpegSegments parts = SplitJpegSegments(original);
  const qsizetype before = parts.Segments.size();
  // A segment starts with 0xFF and its marker, and 0xC4 defines Huffman tables. The cast matters
  // where char is signed: the byte would read as -60 and never match.
  parts.Segments.removeIf([](const QByteArray &segment) { return uchar(segment[1]) == 0xC4; });
  // Without a removed segment the comparison below would set the file against itself and prove
  // nothing.
  ASSERT_LT(parts.Segments.size(), before);
  const QImage stripped = JpegDecodeBytes(JoinJpegSegments(parts.Segments, parts.Rest));
  ASSERT_FALSE(stripped.isNull());
  EXPECT_EQ(stripped, JpegDecodeBytes(original));
}

TEST(JpegFixtures, ApplicationAndCommentSegmentsChangeNoPixel)
{
  const QByteArray original = JpegFixture(QStringLiteral("rose_422.jpg"));
  JpegSegments parts = SplitJpegSegments(original);
  // The explicit lengths here and below keep the zero bytes, at the first of which a plain literal
  // would end.
  const QByteArray exif = JpegSegment(0xE1, QByteArray("Exif\0\0MM\0*\0\0\0\x08\0\0", 16));
  const QByteArray adobe = JpegSegment(0xEE, QByteArray("Adobe\0\x64\0\0\0\0\x02", 12));
  // Holds the end-of-image marker as text: the segment has to be passed by its length, not
  // searched for markers.
  const QByteArray comment = JpegSegment(0xFE, QByteArray("a comment \xFF\xD9 with marker bytes"));
  const QByteArray jfif = JpegSegment(0xE0, QByteArray("JFIF\0\x01\x02\0\0\x01\0\x01\0\0", 14));
  QList<QByteArray> segments = parts.Segments;
  segments.prepend(jfif);
  // With the JFIF segment now at index 0, the original first segment stays at 1 and the two
  // insertions follow it.
  segments.insert(2, exif);
  segments.insert(3, comment);
  segments.append(adobe);
  const QImage decoded = JpegDecodeBytes(JoinJpegSegments(segments, parts.Rest));
  ASSERT_FALSE(decoded.isNull());
  EXPECT_EQ(decoded, JpegDecodeBytes(original));
}
