// What pictures declare before they are decoded: the size their headers give, and PNG chunks that
// claim more bytes than the file holds, which the PNG layer refuses (from a file or a stream)
// before a decoder allocates what they claim.

#include "tests/gis/storage/PictureLayerTestSupport.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/ReferenceTools.h"

#include "gis/core/GisException.h"
#include "gis/storage/GisDecodedPicture.h"
#include "gis/core/GisPictureHeader.h"

#include <QImageReader>

#include <array>
#include <cstring>
#include <limits>
#include <vector>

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

// The largest sizes a header can declare count as more than any bound (their bytes at four a
// pixel are more than 64 bits hold), not as a sum that wrapped around.
TEST(PictureHeader, TheLargestDeclaredSizesExceedEveryBound)
{
  EXPECT_EQ(GisPictureDecodedBytes(QSize(INT32_MAX, INT32_MAX)), std::numeric_limits<qint64>::max());
  EXPECT_EQ(GisPictureDecodedBytes(QSize(65535, 65535)), 65535LL * 65535 * 4);
  // A header alone (found by fuzzing): 0xFFFF60F5 x 0xFF05E7A2 pixels of depth 0.
  const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452ffff60f5ff05e7a2000000eddda2520000");
  EXPECT_TRUE(GisPictureRefusal(png, 1024LL * 1024 * 1024).contains(QLatin1String("2147483647 x 2147483647")));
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

// A large GIF (beyond the platform reader's allocation limit) opens as a layer, decoded by the
// program's own decoder; beyond the layer's bound of 1 GB decoded it is refused before decoding,
// with the size it declares; damaged image data is refused with its reason and the file's name.
TEST(PictureHeader, ALargeGifOpensAndOnlyOneBeyondTheLayersBoundIsRefused)
{
  PictureFolder folder;
  // White with a red square, a palette picture as GDAL writes GIF from a PNG.
  QImage source(6000, 6000, QImage::Format_Indexed8);
  source.setColorTable({qRgb(255, 255, 255), qRgb(200, 30, 40)});
  source.fill(0);
  for (int y = 4000; y < 4100; ++y)
    std::memset(source.scanLine(y) + 5000, 1, 100);
  const QString png = folder.Path(QStringLiteral("large.png"));
  ASSERT_TRUE(source.save(png, "PNG"));
  const QString large = folder.Path(QStringLiteral("large.gif"));
  RunReferenceTool(QStringLiteral("gdal_translate"),
                   {QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("GIF"), png, large});
  ASSERT_GT(GisPictureDecodedBytes(GisPictureDeclaredSize(PictureBytes(large))),
            qint64(QImageReader::allocationLimit()) * 1024 * 1024);
  {
    TGIS_LayerGIF layer;
    layer.SetPath(large);
    ASSERT_NO_THROW(layer.Open());
    EXPECT_EQ(layer.BitWidth(), 6000);
    EXPECT_EQ(layer.BitHeight(), 6000);
    std::vector<uint8_t> row(3 * 6000);
    ASSERT_EQ(layer.ReadBitmapLine(row.data(), 4050, 0, int32_t(row.size())), int32_t(row.size()));
    EXPECT_EQ((std::array{row[3 * 5050], row[3 * 5050 + 1], row[3 * 5050 + 2]}), (std::array<uint8_t, 3>{40, 30, 200}))
        << "blue, green and red bytes";
    EXPECT_EQ(row[3 * 4999 + 2], 255);
  }

  struct TCase
  {
    const char *Name;
    QByteArray Bytes;
    const char *Reason;  // a part of the message
  };
  const TCase cases[] = {
      {"beyond the layer's bound", GifDeclaringSize(40000, 40000),
       "declares 40000 x 40000 pixels, more than the 1024 MB"},
      {"a large header over a few bytes of image data", GifDeclaringSize(9000, 9000),
       "declares 9000 x 9000 pixels, more than its 2 bytes of image data can hold"},
      {"cut inside its image data", PictureBytes(large).left(2000), "ends inside its image data"},
  };
  for (const TCase &c : cases) {
    const QString path = folder.Write(QStringLiteral("refused.gif"), c.Bytes);
    TGIS_LayerGIF layer;
    layer.SetPath(path);
    try {
      layer.Open();
      ADD_FAILURE() << c.Name << ": opened";
    } catch (const EGIS_Exception &e) {
      EXPECT_EQ(e.RefString, path) << c.Name;
      EXPECT_TRUE(e.Message().contains(QLatin1String(c.Reason))) << c.Name << ": " << e.Message().toStdString();
    }
    EXPECT_FALSE(layer.IsOpened()) << c.Name;
  }
}
