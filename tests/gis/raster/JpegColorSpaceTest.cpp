/*
 * Tests the colour decision from the bottom up: JpegColorSpaceOf on hand-set marker states, then
 * JpegNoteColorMarker, which fills such a state from segment payloads, and last whole files
 * decoded by JpegDecodeBytes and compared with djpeg. The files come from cjpeg and ImageMagick's
 * convert, and further variants are made by editing their headers. Such an edit leaves the coded
 * samples alone and changes the meaning the decoder gives them.
 */
#include "tests/gis/raster/JpegReferenceTools.h"

#include "gis/raster/GisJpegColorSpace.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>

// What the stored components of a JPEG mean, decided as libjpeg decides it, and the pictures of RGB,
// CMYK and YCCK files against libjpeg-turbo's own (djpeg, which writes CMYK as RGB with the black
// applied).

TEST(JpegColorSpace, MarkersAndIdsSayWhatTheComponentsAre)
{
  struct TCase
  {
    const char *What;
    int Components;
    const char *Ids;
    bool Jfif;
    // The transform byte of the Adobe marker, or -1 when there was no such marker.
    int Adobe;
    T_jpegColorSpace Expected;
  };
  // With three components JFIF decides before Adobe and Adobe before the ids; a transform other
  // than 0, such as 7, means YCbCr. With four, neither JFIF nor the ids count: the last row has
  // both and is still YCCK because its transform is not 0.
  const TCase cases[] = {
    {"grey", 1, "\x01", false, -1, jpegColorGrey},
    {"JFIF", 3, "\x01\x02\x03", true, -1, jpegColorYCbCr},
    {"no markers", 3, "\x01\x02\x03", false, -1, jpegColorYCbCr},
    {"ids R G B", 3, "RGB", false, -1, jpegColorRGB},
    {"JFIF wins over the ids", 3, "RGB", true, -1, jpegColorYCbCr},
    {"JFIF wins over Adobe", 3, "RGB", true, 0, jpegColorYCbCr},
    {"Adobe 0", 3, "\x01\x02\x03", false, 0, jpegColorRGB},
    {"Adobe 1 wins over the ids", 3, "RGB", false, 1, jpegColorYCbCr},
    {"Adobe of another transform", 3, "RGB", false, 7, jpegColorYCbCr},
    {"four without Adobe", 4, "\x01\x02\x03\x04", false, -1, jpegColorCMYK},
    {"four, Adobe 0", 4, "\x01\x02\x03\x04", false, 0, jpegColorCMYK},
    {"four, Adobe 2", 4, "\x01\x02\x03\x04", false, 2, jpegColorYCCK},
    {"four, Adobe 1", 4, "CMYK", true, 1, jpegColorYCCK},
  };
  for (const TCase &c : cases) {
    T_jpegColorMarkers markers;
    markers.SawJFIF = c.Jfif;
    markers.AdobeTransform = c.Adobe;
    EXPECT_EQ(JpegColorSpaceOf(c.Components, reinterpret_cast<const uint8_t *>(c.Ids), markers), c.Expected)
        << c.What;
  }
}

TEST(JpegColorSpace, OnlyWholeMarkersCount)
{
  // One state goes through the whole test, so a rejected call must leave it as it was.
  T_jpegColorMarkers markers;
  // The name takes bytes 0 to 4 and the transform is byte 11, so a payload of 11 bytes stops just
  // short of it and 12 is the least that holds it.
  const uint8_t adobe[12] = {'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 2};
  JpegNoteColorMarker(0xEE, adobe, 11, markers);
  EXPECT_EQ(markers.AdobeTransform, -1) << "too short to hold the transform";
  JpegNoteColorMarker(0xE0, adobe, 12, markers);
  EXPECT_EQ(markers.AdobeTransform, -1) << "an APP0 is no Adobe marker";
  JpegNoteColorMarker(0xEE, adobe, 12, markers);
  EXPECT_EQ(markers.AdobeTransform, 2);
  // The zero after the name belongs to the identifier: four bytes spell JFIF but do not count.
  const uint8_t jfif[5] = {'J', 'F', 'I', 'F', 0};
  JpegNoteColorMarker(0xEE, jfif, 5, markers);
  EXPECT_FALSE(markers.SawJFIF);
  JpegNoteColorMarker(0xE0, jfif, 4, markers);
  EXPECT_FALSE(markers.SawJFIF);
  JpegNoteColorMarker(0xE0, jfif, 5, markers);
  EXPECT_TRUE(markers.SawJFIF);
}

namespace {

QByteArray ReadAll(const QString &path)
{
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

// The Adobe segment's transform set, or the segment dropped (-1).
QByteArray WithAdobeTransform(const QByteArray &bytes, int transform)
{
  // A segment is kept from its FF on: marker at byte 1, two length bytes, then the payload at byte
  // 4, hence the transform at 4 + 11.
  JpegSegments parts = SplitJpegSegments(bytes);
  for (qsizetype i = 0; i < parts.Segments.size(); ++i) {
    QByteArray &segment = parts.Segments[i];
    if (uchar(segment[1]) != 0xEE)
      continue;
    if (transform < 0)
      parts.Segments.removeAt(i);
    else
      segment[4 + 11] = char(transform);
    // After removeAt the segment reference is no longer valid, so the loop must end here.
    break;
  }
  return JoinJpegSegments(parts.Segments, parts.Rest);
}

// The component ids of a frame of one interleaved scan replaced, in the frame header (the first id
// at byte 10 of the segment) and in the scan header that opens the rest (the first at byte 5).
QByteArray WithComponentIds(const QByteArray &bytes, const char *ids)
{
  JpegSegments parts = SplitJpegSegments(bytes);
  for (QByteArray &segment : parts.Segments)
    if (uchar(segment[1]) >= 0xC0 && uchar(segment[1]) <= 0xC2)
      for (int c = 0; ids[c]; ++c)
        segment[10 + 3 * c] = ids[c];
  // The scan header names components by id, so it must change with the frame header or it would
  // refer to components the frame lacks. Its entries are two bytes long.
  for (int c = 0; ids[c]; ++c)
    parts.Rest[5 + 2 * c] = ids[c];
  return JoinJpegSegments(parts.Segments, parts.Rest);
}

} // namespace

TEST(JpegColorSpace, PicturesMatchLibjpegTurbo)
{
  const JpegReferenceTools tools;
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  auto cjpeg = [&](const QStringList &options) {
    return tools.Cjpeg(options + QStringList{QStringLiteral("-quality"), QStringLiteral("95")});
  };
  auto magick = [&](const QStringList &options) {
    const QString out = folder.filePath(QStringLiteral("magick.jpg"));
    RunReferenceTool(QStringLiteral("convert"), QStringList{tools.Source(), QStringLiteral("-colorspace"),
                                                            QStringLiteral("CMYK"), QStringLiteral("-quality"),
                                                            QStringLiteral("95")} +
                                                    options + QStringList{out});
    return ReadAll(out);
  };
  const QByteArray rgb = cjpeg({QStringLiteral("-rgb")});
  const QByteArray ycck = magick({});
  struct TCase
  {
    const char *What;
    QByteArray Jpeg;
  };
  // Where an edit contradicts how the samples were coded, as with RGB data under Adobe 1, the
  // colours come out wrong on purpose; both decoders must get them wrong alike.
  const TCase cases[] = {
    {"RGB, Adobe 0 and ids R G B", rgb},
    {"RGB by its ids alone", WithAdobeTransform(rgb, -1)},
    {"RGB ids under Adobe 1: YCbCr", WithAdobeTransform(rgb, 1)},
    {"RGB, first component 2x2", cjpeg({QStringLiteral("-rgb"), QStringLiteral("-sample"), QStringLiteral("2x2")})},
    {"RGB, progressive", cjpeg({QStringLiteral("-rgb"), QStringLiteral("-progressive")})},
    {"JFIF with ids R G B: YCbCr", WithComponentIds(cjpeg({}), "RGB")},
    {"YCCK", ycck},
    {"YCCK, Y and K 2x2", magick({QStringLiteral("-sampling-factor"), QStringLiteral("2x2,1x1,1x1,2x2")})},
    {"YCCK, progressive", magick({QStringLiteral("-interlace"), QStringLiteral("JPEG")})},
    {"four components under Adobe 0: CMYK", WithAdobeTransform(ycck, 0)},
    {"four components without Adobe: CMYK", WithAdobeTransform(ycck, -1)},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.What);
    const QImage expected = tools.Djpeg(c.Jpeg);
    ASSERT_FALSE(expected.isNull());
    uint16_t code = 0;
    const QImage actual = JpegDecodeBytes(c.Jpeg, &code);
    ASSERT_EQ(code, 0);
    const JpegDifference difference = JpegCompare(actual, expected);
    EXPECT_TRUE(difference.SameSize);
    // Small rounding differences pass, up to 3 levels in a sample; a wrong colour conversion would
    // go far beyond that.
    EXPECT_LE(difference.Max, 3);
    EXPECT_LT(difference.Mean, 0.5);
  }
}
