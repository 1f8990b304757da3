// The codec's result codes, over copies of the fixtures patched in memory.

#include "tests/gis/raster/JpegTestSupport.h"

#include "gis/raster/GisJpegResultCodes.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

// Offset of the first segment with the marker (at its FF), -1 when none.
qsizetype JpegMarkerAt(const QByteArray &bytes, uchar marker)
{
  // Offset 2 is past the SOI, which has no length field. The loop needs four bytes left, marker
  // and length, before it reads a segment's head.
  qsizetype at = 2;
  while (at + 4 <= bytes.size()) {
    if (uchar(bytes[at + 1]) == marker)
      return at;
    // Compressed data without lengths follow the scan header, so the walk must end here. The match
    // is tested first, so asking for 0xDA itself still finds the scan.
    if (uchar(bytes[at + 1]) == 0xDA)
      return -1;
    // The length counts its own two bytes but not the marker's: a segment at 2 with length bytes
    // 00 10 (16) puts the next one at 2 + 2 + 16 = 20.
    at += 2 + ((uchar(bytes[at + 2]) << 8) | uchar(bytes[at + 3]));
  }
  return -1;
}

// A copy of the fixture changed by the patch.
QByteArray PatchedJpeg(const char *fixture, const std::function<void(QByteArray &)> &patch)
{
  QByteArray bytes = JpegFixture(QString::fromLatin1(fixture));
  patch(bytes);
  return bytes;
}

// Index 0 is the first byte after marker and length. In a frame header that makes 0 the sample
// precision, 1 and 2 the height, 3 and 4 the width, and 7, 10 and 16 the sampling factors of the
// first, second and fourth components, the horizontal one in the high four bits. ASSERT_GE leaves
// only this function: a missing marker fails the test, but the caller goes on with unchanged
// bytes.
void SetSegmentByte(QByteArray &bytes, uchar marker, int index, uchar value)
{
  const qsizetype at = JpegMarkerAt(bytes, marker);
  ASSERT_GE(at, 0);
  bytes[at + 4 + index] = char(value);
}

// Moves the scan header before the frame header.
void ScanBeforeFrame(QByteArray &bytes)
{
  const qsizetype sof = JpegMarkerAt(bytes, 0xC0);
  qsizetype sos = bytes.indexOf(QByteArray("\xFF\xDA", 2));
  const int length = (uchar(bytes[sos + 2]) << 8) | uchar(bytes[sos + 3]);
  const QByteArray header = bytes.mid(sos, length + 2);
  // The frame header lies before the scan header, so this removal leaves sof valid; inserting
  // first would shift sos. The compressed data stay behind the other segments.
  bytes.remove(sos, length + 2);
  bytes.insert(sof, header);
}

// The DQT segment made longer by spare zero bytes.
void SpareQuantizationBytes(QByteArray &bytes, int spare)
{
  const qsizetype at = JpegMarkerAt(bytes, 0xDB);
  const int length = ((uchar(bytes[at + 2]) << 8) | uchar(bytes[at + 3])) + spare;
  bytes[at + 2] = char(length >> 8);
  bytes[at + 3] = char(length & 0xFF);
  // The zeros go in at the segment's old end: with an old length of 67 and 1 spare byte, length is
  // 68 and the offset at + 2 + 68 - 1 = at + 69. Even 64 spare bytes are one short of a further
  // 8-bit table, which takes 65.
  bytes.insert(at + 2 + length - spare, QByteArray(spare, '\0'));
}

// The segment is given complete, marker and length included. Only a baseline frame header (0xC0)
// is looked for, so the fixture must have one.
void InsertBeforeFrame(QByteArray &bytes, const QByteArray &segment)
{
  bytes.insert(JpegMarkerAt(bytes, 0xC0), segment);
}

// One row of the table below. ResumedIsNot turns the check on Resumed round; it stands last with a
// default so that rows can leave it out.
struct JpegCodeCase
{
  const char *What;
  const char *Fixture;
  std::function<void(QByteArray &)> Patch;
  uint16_t Initialize;  // what Initialize returns
  int Resumed;          // what the resumed parse ends with; -1 when not read
  bool ResumedIsNot = false; // the resumed parse ends with anything but Resumed
};

} // namespace

TEST(JpegResultCodes, PatchedCopiesGiveTheirCodes)
{
  // The arithmetic fixtures are refused as they are, so their rows need a patch that does nothing.
  const auto none = [](QByteArray &) {};
  const JpegCodeCase cases[] = {
      {"no SOI", "rose_420.jpg", [](QByteArray &b) { b[1] = 0; }, 68, -1},
      {"SOF3", "rose_420.jpg", [](QByteArray &b) { b[JpegMarkerAt(b, 0xC0) + 1] = char(0xC3); }, 27, -1},
      {"arithmetic", "rose_arithmetic.jpg", none, 32, -1},
      {"arithmetic progressive", "rose_arithmetic_progressive.jpg", none, 33, -1},
      {"12 bits in SOF0", "rose_420.jpg", [](QByteArray &b) { SetSegmentByte(b, 0xC0, 0, 12); }, 2, -1},
      {"12 bits in SOF2", "rose_progressive.jpg", [](QByteArray &b) { SetSegmentByte(b, 0xC2, 0, 12); }, 3, -1},
      {"DQT, 1 spare byte", "rose_420.jpg", [](QByteArray &b) { SpareQuantizationBytes(b, 1); }, 25, -1},
      {"DQT, 64 spare bytes", "rose_420.jpg", [](QByteArray &b) { SpareQuantizationBytes(b, 64); }, 25, -1},
      {"DC table 2 in SOF0", "rose_420.jpg",
       [](QByteArray &b) { b[b.indexOf(QByteArray("\xFF\xDA", 2)) + 6] = char(0x20); }, 0, 60},
      {"DC table 2 in SOF2", "rose_progressive.jpg",
       [](QByteArray &b) { b[b.indexOf(QByteArray("\xFF\xDA", 2)) + 6] = char(0x20); }, 0, 60, true},
      {"greyscale 2x2: a lone component's factors change nothing", "rose_grey.jpg",
       [](QByteArray &b) { SetSegmentByte(b, 0xC0, 7, 0x22); }, 0, 0},
      {"second component 3x1 under a 2x2 first: no whole ratio", "rose_420.jpg",
       [](QByteArray &b) { SetSegmentByte(b, 0xC0, 10, 0x31); }, 14, -1},
      {"second component 2x2 as the first", "rose_420.jpg", [](QByteArray &b) { SetSegmentByte(b, 0xC0, 10, 0x22); },
       0, -1},
      {"SOS before SOF", "rose_420.jpg", ScanBeforeFrame, 15, -1},
      {"DRI length 5", "rose_420.jpg",
       [](QByteArray &b) { InsertBeforeFrame(b, QByteArray("\xFF\xDD\x00\x05\x00\x01\x00", 7)); }, 26, -1},
      {"height 0", "rose_420.jpg",
       [](QByteArray &b) {
         // The height takes two bytes, and both must be cleared to make it 0.
         SetSegmentByte(b, 0xC0, 1, 0);
         SetSegmentByte(b, 0xC0, 2, 0);
       },
       4, -1},
      {"4x4 fourth component", "rose_cmyk.jpg", [](QByteArray &b) { SetSegmentByte(b, 0xC0, 16, 0x44); }, 87, -1},
      {"zero bytes", "rose_420.jpg", [](QByteArray &b) { b.clear(); }, 68, -1},
  };
  for (const JpegCodeCase &c : cases) {
    SCOPED_TRACE(c.What);
    auto decoder = JpegDecoderOver(PatchedJpeg(c.Fixture, c.Patch));
    EXPECT_EQ(decoder->Initialize(gisLayerDormantOff), c.Initialize);
    EXPECT_EQ(JpegResultSentence(c.Initialize).isEmpty(), c.Initialize == 0) << "every refusal is said in words";
    // A bad table number in the scan header still lets Initialize return 0; it shows in
    // LastParseResult once a line has been asked for.
    if (c.Resumed >= 0) {
      // Room for one row of a rose fixture, 70 pixels of three bytes.
      uint8_t line[70 * 3];
      decoder->DecodeLine(line, 0, 0, 70);
      if (c.ResumedIsNot)
        EXPECT_NE(decoder->LastParseResult(), c.Resumed);
      else
        EXPECT_EQ(decoder->LastParseResult(), c.Resumed);
    }
  }
}

TEST(JpegResultCodes, AZeroRestartIntervalTurnsRestartsOff)
{
  const QByteArray original = JpegFixture(QStringLiteral("rose_420.jpg"));
  QByteArray withDri = original;
  // A DRI segment of length 4: the length field itself and a two-byte interval of 0.
  InsertBeforeFrame(withDri, QByteArray("\xFF\xDD\x00\x04\x00\x00", 6));
  const QImage decoded = JpegDecodeBytes(withDri);
  // Without this, two failed decodes would pass as equal pictures.
  ASSERT_FALSE(decoded.isNull());
  EXPECT_EQ(decoded, JpegDecodeBytes(original));
}

TEST(JpegResultCodes, CodesSayTheirCauseInWords)
{
  // The sentence is looked up from the number alone, with no decoder made. Codes 32 and 34 share
  // one sentence.
  const struct
  {
    uint16_t Code;
    const char *Sentence;
  } cases[] = {
      {0, ""},
      {5, ""}, // no code of the decoder
      {14, "a component's sampling factors do not divide the largest ones"},
      {27, "lossless JPEG is not supported"},
      {29, "differential (hierarchical) JPEG is not supported"},
      {32, "arithmetic coding is not supported"},
      {34, "arithmetic coding is not supported"},
      {44, "a reserved JPG extension marker"},
      {77, "a restart marker where a segment was expected"},
      {83, "the data are damaged or end where a marker was expected"},
      {jpegResultScanCut, "the compressed data end before the scan does"},
      {jpegResultBeyondTheFile, "the progressive image would need more memory for its coefficients than its file can fill"},
      {93, ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(JpegResultSentence(c.Code), QString::fromLatin1(c.Sentence)) << c.Code;
}

TEST(JpegResultCodes, FramesReadWholeAreBoundedByTheirFile)
{
  // A few kilobytes declaring 20000 x 20000 samples: 800 MB of coefficients and as much picture.
  const auto resized = [](const char *fixture, uchar marker, int side) {
    return PatchedJpeg(fixture, [&](QByteArray &b) {
      // The height starts at index 1 and the width at 3, each high byte first: 20000 is written as
      // 4E 20. The compressed data keep their small size, so only the declared frame grows.
      for (int at : {1, 3}) {
        SetSegmentByte(b, marker, at, uchar(side >> 8));
        SetSegmentByte(b, marker, at + 1, uchar(side & 0xFF));
      }
    });
  };
  const struct
  {
    const char *What;
    QByteArray Bytes;
    uint16_t Code;
  } cases[] = {
      {"progressive grey, 20000 x 20000", resized("earth_coast_grey.jpg", 0xC2, 20000), jpegResultBeyondTheFile},
      {"progressive colour, 12000 x 12000", resized("rose_progressive.jpg", 0xC2, 12000), jpegResultBeyondTheFile},
      {"baseline, 20000 x 20000: read in strips", resized("rose_420.jpg", 0xC0, 20000), 0},
      {"progressive grey, 4000 x 4000: within the bound", resized("earth_coast_grey.jpg", 0xC2, 4000), 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.What);
    auto decoder = JpegDecoderOver(c.Bytes);
    // No line is read here: the refusal has to come from Initialize itself. The two progressive
    // grey rows use the same fixture and differ only in the declared side, 20000 against 4000,
    // which is 25 times the samples.
    EXPECT_EQ(decoder->Initialize(gisLayerDormantAgressive), c.Code);
  }
}
