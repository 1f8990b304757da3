// Pictures that cannot be read: the picture layers refuse them with the path (and the decoder's
// code for JPEG) and stay closed; a JPEG cut after its header still opens and draws.

#include "tests/gis/storage/PictureLayerTestSupport.h"

#include "gis/core/GisException.h"
#include "tests/support/CapturedMessages.h"

#include <QDir>

#include <random>

namespace {

// The PNG chunk checksum (CRC-32 of ISO 3309).
uint32_t PngChunkCrc(const QByteArray &_bytes)
{
  // The register starts at all ones and is inverted on return, and the polynomial is in its
  // bit-reversed form, so bits are taken lowest first. PNG readers compute the same sum, so any
  // change here would make the patched header fail on its checksum and not on its size.
  uint32_t crc = 0xFFFFFFFFu;
  for (const char ch : _bytes) {
    // The cast matters where char is signed: a byte such as 0x89 would otherwise widen to
    // 0xFFFFFF89 and disturb the upper 24 bits of the register.
    crc ^= uint8_t(ch);
    // 0 - (crc & 1) is all ones when the low bit is set and 0 when it is not, so the polynomial is
    // applied without a branch.
    for (int k = 0; k < 8; ++k)
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

// A PNG whose header claims 100000 x 100000 pixels (its checksum made to fit).
QByteArray HugePngHeader()
{
  // In a PNG the 8-byte signature and the 4-byte chunk length come first, so the IHDR type stands
  // at 12, the width at 16, the height at 20 and the checksum at 29.
  QByteArray png = PictureBytes(PictureFixture(QStringLiteral("picture-alpha.png")));
  // 0x000186a0 is 100000, written twice as big-endian width and height.
  const QByteArray size = QByteArray::fromHex("000186a0000186a0");
  png.replace(16, 8, size);
  // The checksum covers the chunk type and its data but not its length: 4 + 13 = 17 bytes from
  // offset 12. It has to be taken after the size was replaced.
  const uint32_t crc = PngChunkCrc(png.mid(12, 17));
  // The shifts run 24, 16, 8, 0, which stores the highest byte first as PNG requires.
  for (int i = 0; i < 4; ++i)
    png[29 + i] = char((crc >> (24 - 8 * i)) & 0xFF);
  return png;
}

QByteArray RandomPictureBytes()
{
  // The fixed seed gives the same bytes in every run, so the exact decoder code expected for
  // random.jpg further down stays reproducible.
  std::mt19937 generator(96);
  QByteArray bytes(4096, '\0');
  for (char &b : bytes)
    b = char(generator() & 0xFF);
  return bytes;
}

enum TPictureKindId { kindJpg, kindPng, kindGif };

// The layer comes back unopened and without a source; the caller sets a path or a stream before
// Open. The default branch serves kindGif.
std::unique_ptr<TGIS_LayerPixel> NewPictureLayer(TPictureKindId _kind)
{
  switch (_kind) {
  case kindJpg:
    return std::make_unique<TGIS_LayerJPG>();
  case kindPng:
    return std::make_unique<TGIS_LayerPNG>();
  default:
    return std::make_unique<TGIS_LayerGIF>();
  }
}

} // namespace

TEST(PictureBadInput, RefusedWithThePathAndClosed)
{
  const QByteArray jpeg = PictureBytes(EarthPicturePath());
  const QByteArray png = PictureBytes(PictureFixture(QStringLiteral("picture-alpha.png")));
  const QByteArray gif = PictureBytes(PictureFixture(QStringLiteral("picture-plain.gif")));
  struct TCase
  {
    const char *name;
    TPictureKindId kind;
    QByteArray bytes;
    // When set, a folder is created under the picture's name and the bytes are ignored.
    bool directory;
    // Tells whether RefCode must be nonzero. It is false for folder.jpg too, although that is a
    // JPEG case.
    bool decoderCode;
  };
  // The cuts fall inside the leading structures: 40 bytes of PNG hold the signature and IHDR (33
  // bytes) and 7 bytes of the next chunk, while 10 bytes of GIF end within the 13 bytes of header
  // and screen descriptor.
  const TCase cases[] = {
    {"empty.jpg", kindJpg, {}, false, true},
    {"header.jpg", kindJpg, jpeg.left(20), false, true},
    {"random.jpg", kindJpg, RandomPictureBytes(), false, true},
    {"folder.jpg", kindJpg, {}, true, false},
    {"empty.png", kindPng, {}, false, false},
    {"cut.png", kindPng, png.left(40), false, false},
    {"random.png", kindPng, RandomPictureBytes(), false, false},
    {"folder.png", kindPng, {}, true, false},
    {"huge.png", kindPng, HugePngHeader(), false, false},
    {"empty.gif", kindGif, {}, false, false},
    {"cut.gif", kindGif, gif.left(10), false, false},
    {"random.gif", kindGif, RandomPictureBytes(), false, false},
    {"folder.gif", kindGif, {}, true, false},
  };
  PictureFolder folder;
  for (const TCase &c : cases) {
    const QString name = QString::fromLatin1(c.name);
    QString path;
    if (c.directory) {
      path = folder.Path(name);
      ASSERT_TRUE(QDir().mkpath(path));
    } else {
      path = folder.Write(name, c.bytes);
    }
    std::unique_ptr<TGIS_LayerPixel> layer = NewPictureLayer(c.kind);
    layer->SetPath(path);
    // Without this flag an Open that returned quietly would skip the catch block and all its
    // checks, and the case would pass.
    bool raised = false;
    try {
      layer->Open();
    } catch (const EGIS_Exception &e) {
      raised = true;
      EXPECT_EQ(e.RefString, path) << c.name;
      EXPECT_TRUE(e.Message().contains(path)) << c.name << ": " << e.Message().toStdString();
      // Both sides are bools, so a missing code for a damaged JPEG fails just as a stray code for
      // a PNG, a GIF or a folder does.
      EXPECT_EQ(e.RefCode != 0, c.decoderCode) << c.name << ": code " << e.RefCode;
    }
    EXPECT_TRUE(raised) << c.name;
    EXPECT_FALSE(layer->IsOpened()) << c.name;
  }
}

TEST(PictureBadInput, StreamsThatAreNoPicturesAreRefused)
{
  for (const QByteArray &bytes : {QByteArray("not a picture"), RandomPictureBytes()}) {
    for (const TPictureKindId kind : {kindJpg, kindPng, kindGif}) {
      // Declared before the layer, so it is destroyed after it; the layer is given only its
      // address.
      TGIS_MemoryStream stream;
      stream.Write(bytes.constData(), int32_t(bytes.size()));
      std::unique_ptr<TGIS_LayerPixel> layer = NewPictureLayer(kind);
      layer->SetName(QStringLiteral("tile"));
      layer->SetStream(&stream);
      EXPECT_THROW(layer->Open(), EGIS_Exception) << kind;
      EXPECT_FALSE(layer->IsOpened()) << kind;
    }
  }
}

TEST(PictureBadInput, JpegCutAfterItsHeaderDrawsGreyWhereDataIsMissing)
{
  const QByteArray jpeg = PictureBytes(EarthPicturePath());
  PictureFolder folder;
  // About the first third of the scan: the upper rows decode, the rest is missing.
  const QString path = folder.Write(QStringLiteral("cut.jpg"), jpeg.left(jpeg.size() / 3));
  folder.Write(QStringLiteral("cut.jgw"), "1\n0\n0\n-1\n0.5\n-0.5\n");
  auto viewer = PictureViewer(256, 128);
  viewer->Add(OpenPictureLayer<TGIS_LayerJPG>(path));
  // The world file puts the 2048 x 1024 picture at 0..2048 and -1024..0, so each screen pixel
  // spans 8 picture pixels. Screen row 124 falls on picture rows 992 to 999, far below the cut,
  // and row 4 on rows 32 to 39.
  viewer->SetVisibleExtent(TGIS_Extent{0, -1024, 2048, 0});
  viewer->Draw();
  const QImage drawn = PictureDrawn(*viewer);
  KeepPictureRender(drawn, "earth-cut");
  const QRgb bottom = drawn.pixel(128, 124);
  EXPECT_EQ(qRed(bottom), qGreen(bottom));
  EXPECT_EQ(qGreen(bottom), qBlue(bottom));
  EXPECT_NEAR(qRed(bottom), 128, 2) << "grey below the data";
  // The mask drops the alpha byte, so only a difference in colour counts.
  const QRgb top = drawn.pixel(128, 4);
  EXPECT_NE(top & 0xFFFFFF, bottom & 0xFFFFFF) << "the data that arrived is drawn";
}

TEST(PictureBadInput, JpegRefusalsGiveTheCodeAndTheCauseInWords)
{
  const QByteArray jpeg = PictureBytes(EarthPicturePath());
  struct TCase
  {
    const char *name;
    QByteArray bytes;
    int32_t code;
    const char *cause;
  };
  const TCase cases[] = {
    {"arithmetic.jpg", PictureBytes(QStringLiteral(CARTEVA_TEST_FIXTURES "/jpeg/rose_arithmetic.jpg")), 32,
     "arithmetic coding is not supported"},
    {"header.jpg", jpeg.left(20), 83, "the data are damaged or end where a marker was expected"},
    {"random.jpg", RandomPictureBytes(), 68, "the data do not begin with a JPEG start-of-image marker"},
  };
  PictureFolder folder;
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = folder.Write(QString::fromLatin1(c.name), c.bytes);
    TGIS_LayerJPG layer;
    layer.SetPath(path);
    try {
      layer.Open();
      // Reached only if Open did not throw; the failure is recorded and the remaining cases still
      // run.
      ADD_FAILURE() << "opened";
    } catch (const EGIS_Exception &e) {
      EXPECT_EQ(e.RefCode, c.code);
      // The message as before, the cause on its next line.
      const QStringList lines = e.Message().split(QStringLiteral("\r\n"));
      // Asserted, not expected, because both lines are indexed below.
      ASSERT_EQ(lines.size(), 2) << e.Message().toStdString();
      EXPECT_TRUE(lines[0].contains(path)) << e.Message().toStdString();
      EXPECT_TRUE(lines[0].contains(QStringLiteral("(code %1)").arg(c.code))) << e.Message().toStdString();
      EXPECT_EQ(lines[1], QString::fromLatin1(c.cause));
    }
  }
}

TEST(PictureBadInput, AJpegDamagedAfterItsHeaderIsToldOnceNamingTheFile)
{
  const QByteArray jpeg = PictureBytes(EarthPicturePath());
  QByteArray junk = jpeg;
  // Four bytes go in just before the first start-of-scan marker, which is where the "4 bytes" in
  // the notes below comes from.
  junk.insert(junk.indexOf(QByteArray("\xFF\xDA", 2)), "junk");
  struct TCase
  {
    const char *name;
    QByteArray bytes;
    const char *note; // empty for a sound file
    int logged;       // each damage once: bytes skipped, met first, and then a worse one
  };
  const TCase cases[] = {
    {"sound.jpg", jpeg, "", 0},
    {"cut.jpg", jpeg.left(jpeg.size() / 3), "\"cut.jpg\" is damaged: the compressed data end before the scan does", 1},
    {"junk.jpg", junk, "\"junk.jpg\" is damaged: 4 bytes that belong to no segment were skipped before markers", 1},
    {"junk-cut.jpg", junk.left(junk.size() / 3),
     "\"junk-cut.jpg\" is damaged: the compressed data end before the scan does; 4 bytes that belong to no segment "
     "were skipped before markers",
     2},
  };
  PictureFolder folder;
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = folder.Write(QString::fromLatin1(c.name), c.bytes);
    // Created before the layer opens, so messages from opening count as well, and anew for each
    // case, so the count starts at nothing.
    CapturedMessages log("carteva.gis");
    auto viewer = PictureViewer(256, 128);
    auto *layer = static_cast<TGIS_LayerJPG *>(viewer->Add(OpenPictureLayer<TGIS_LayerJPG>(path)));
    // Drawn twice, the second time a part of it.
    for (int draw = 0; draw < 2; ++draw) {
      // The second view is the lower left quarter, where the cut files have no data. Meeting the
      // damage again must not raise the count.
      viewer->SetVisibleExtent(draw ? TGIS_Extent{0, -1024, 1024, -512} : layer->Extent());
      viewer->Draw();
    }
    EXPECT_EQ(layer->DamageNote(), QString::fromLatin1(c.note));
    // For junk-cut.jpg the note grows between the two messages, so the last message is the one
    // compared with the full note.
    ASSERT_EQ(log.Messages().size(), c.logged) << log.Messages().join(QLatin1Char('\n')).toStdString();
    if (c.logged > 0)
      EXPECT_TRUE(log.Messages().last().contains(layer->DamageNote()));
  }
}
