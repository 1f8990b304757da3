// What pictures declare before they are decoded: the size their headers give, and PNG chunks that
// claim more bytes than the file holds, which the PNG layer refuses (from a file or a stream)
// before a decoder allocates what they claim.

#include "tests/gis/storage/PictureLayerTestSupport.h"
#include "tests/support/HostilePictures.h"

#include "gis/core/GisException.h"
#include "gis/storage/GisDecodedPicture.h"
#include "gis/core/GisPictureHeader.h"

#include <QImageReader>

TEST(PictureHeader, DeclaredSizesComeFromTheHeaderAlone)
{
  const QByteArray gif = PictureBytes(PictureFixture(QStringLiteral("picture-plain.gif")));
  QByteArray wideScreenGif = gif;
  wideScreenGif[6] = char(0x10);  // logical screen 0x2710 = 10000 pixels wide
  wideScreenGif[7] = char(0x27);
  struct TCase
  {
    const char *name;
    QByteArray bytes;
    QSize size;
  };
  const TCase cases[] = {
      {"a real PNG", HostileSmallPng(), QSize(8, 8)},
      {"a PNG declaring 15000 x 15000", PngDeclaringSize(HostileSmallPng(), 15000, 15000), QSize(15000, 15000)},
      {"a JPEG declaring 20000 x 300", JpegDeclaringSize(20000, 300), QSize(20000, 300)},
      {"a GIF", gif, QImage::fromData(gif, "GIF").size()},
      {"a GIF whose screen is wider than its image", wideScreenGif,
       QSize(10000, QImage::fromData(gif, "GIF").height())},
      {"no picture", QByteArray("<html>busy</html>"), QSize()},
  };
  for (const TCase &c : cases)
    EXPECT_EQ(GisPictureDeclaredSize(c.bytes), c.size) << c.name;
}

TEST(PictureHeader, PngChunksLongerThanTheFileAreDamage)
{
  const QByteArray png = HostileSmallPng();
  struct TCase
  {
    const char *name;
    QByteArray bytes;
    const char *damage;  // a part of the reason; empty: no damage
  };
  const TCase cases[] = {
      {"a real PNG", png, ""},
      {"a real PNG with bytes after its end", png + QByteArray(20, 'z'), ""},
      {"no PNG at all", QByteArray("GIF89a and more"), ""},
      {"a text chunk claiming 0x48000000 bytes", PngWithLongTextChunk(png, 0x48000000u),
       "\"tEXt\" at byte 33 declares 1207959552 bytes"},
      {"a chunk length beyond 2^31", PngWithLongTextChunk(png, 0xFFFFFFF0u), "declares 4294967280 bytes"},
      {"a chunk one byte too long", PngWithLongTextChunk(png, 14), "declares 14 bytes, but only 13 remain"},
      {"a chunk that just fits", PngWithLongTextChunk(png, 13), ""},
      {"cut inside its data", png.left(png.size() - 12 - 2), "\"IDAT\""},
      {"cut inside a chunk header", png.left(36), "ends inside the chunk header at byte 33"},
  };
  for (const TCase &c : cases) {
    const QString damage = GisPngChunkDamage(c.bytes);
    if (*c.damage == '\0')
      EXPECT_TRUE(damage.isEmpty()) << c.name << ": " << damage.toStdString();
    else
      EXPECT_TRUE(damage.contains(QLatin1String(c.damage))) << c.name << ": " << damage.toStdString();
  }
}

TEST(PictureHeader, ThePngLayerRefusesDamagedChunksWithTheReason)
{
  const QByteArray damaged = PngWithLongTextChunk(HostileSmallPng(), 0x00100000u);
  PictureFolder folder;
  const QString path = folder.Write(QStringLiteral("long-text.png"), damaged);
  TGIS_LayerPNG fromFile;
  fromFile.SetPath(path);
  try {
    fromFile.Open();
    ADD_FAILURE() << "a damaged PNG opened";
  } catch (const EGIS_Exception &e) {
    EXPECT_EQ(e.RefString, path);
    EXPECT_TRUE(e.Message().contains(QLatin1String("\"tEXt\" at byte 33 declares 1048576 bytes")))
        << e.Message().toStdString();
  }
  EXPECT_FALSE(fromFile.IsOpened());

  TGIS_MemoryStream stream;
  stream.Write(damaged.constData(), int32_t(damaged.size()));
  TGIS_LayerPNG fromStream;
  fromStream.SetName(QStringLiteral("tile"));
  fromStream.SetStream(&stream);
  try {
    fromStream.Open();
    ADD_FAILURE() << "a damaged PNG opened from a stream";
  } catch (const EGIS_Exception &e) {
    EXPECT_EQ(e.RefString, QStringLiteral("tile"));
    EXPECT_TRUE(e.Message().contains(QLatin1String("\"tEXt\""))) << e.Message().toStdString();
  }
  EXPECT_TRUE(GisDecodePicture(damaged).Rows.isNull());
  EXPECT_FALSE(GisDecodePicture(HostileSmallPng()).Rows.isNull());
}

// The readers keep the platform's own allocation limit: nothing raises it for the whole process.
TEST(PictureHeader, TheReadersKeepThePlatformsAllocationLimit)
{
  const int before = QImageReader::allocationLimit();
  GisDecodePicture(HostileSmallPng());
  OpenPictureStream<TGIS_LayerPNG>(HostileSmallPng());
  EXPECT_EQ(QImageReader::allocationLimit(), before);
  EXPECT_LE(QImageReader::allocationLimit(), 256);
}

// A GIF the platform's reader would refuse for its size (beyond the reader's allocation limit) is
// refused before decoding, with the size it declares rather than a bare read error.
TEST(PictureHeader, AGifBeyondTheReadersLimitIsRefusedWithItsDeclaredSize)
{
  PictureFolder folder;
  TGIS_LayerGIF layer;
  layer.SetPath(folder.Write(QStringLiteral("wide.gif"), GifDeclaringSize(9000, 9000)));
  try {
    layer.Open();
    ADD_FAILURE() << "a GIF beyond the reader's limit opened";
  } catch (const EGIS_Exception &e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("declares 9000 x 9000 pixels, more than the %1 MB")
                                         .arg(QImageReader::allocationLimit())))
        << e.Message().toStdString();
  }
  EXPECT_FALSE(layer.IsOpened());
}
