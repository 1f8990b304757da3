// GIF pictures through the program's own decoder, compared pixel by pixel with the platform's
// reader over pictures of every kind ImageMagick writes (made at test time from PNGs drawn here),
// and damaged ones refused with their reason.

#include "gis/raster/GisGifDecoder.h"
#include "gis/storage/GisDecodedPicture.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/ReferenceTools.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>

#include <functional>

namespace {

constexpr int GifScreenFlagsAt = 10;
constexpr int GifHeaderBytes = 13;
constexpr uint8_t GifTableFlag = 0x80;
constexpr uint8_t GifInterlaceFlag = 0x40;

// A picture of exactly _colours colours, the indices running on along the rows (so that rows
// differ), with the pixels of one corner clear when _clear.
QImage GifSource(int _colours, bool _clear = false, QSize _size = QSize(37, 23))
{
  QImage image(_size, QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const int index = (x + image.width() * y) % _colours;
      image.setPixel(x, y, qRgb((index * 37) % 256, (index * 91 + 40) % 256, 255 - index));
    }
  if (_clear)
    for (int y = 0; y < image.height() / 2; ++y)
      for (int x = 0; x < image.width() / 3; ++x)
        image.setPixel(x, y, qRgba(0, 0, 0, 0));
  return image;
}

// The GIF ImageMagick's convert makes of the PNGs (one frame each), with its options before the
// output.
QByteArray ConvertToGif(const QList<QImage> &_frames, const QStringList &_options = {})
{
  QTemporaryDir folder;
  QStringList arguments;
  for (int i = 0; i < _frames.size(); ++i) {
    const QString png = folder.filePath(QStringLiteral("frame%1.png").arg(i));
    EXPECT_TRUE(_frames[i].save(png, "PNG"));
    arguments << png;
  }
  const QString gif = folder.filePath(QStringLiteral("out.gif"));
  RunReferenceTool(QStringLiteral("convert"), arguments + _options + QStringList{gif});
  QFile file(gif);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Where the first image descriptor's separator lies: after the header, the global table and the
// extensions before it.
qsizetype FirstImageAt(const QByteArray &_gif)
{
  const uint8_t flags = uint8_t(_gif[GifScreenFlagsAt]);
  qsizetype at = GifHeaderBytes + ((flags & GifTableFlag) ? 3 * (2 << (flags & 7)) : 0);
  while (at < _gif.size() && _gif[at] == '!') {
    at += 2;
    while (at < _gif.size() && _gif[at] != 0)
      at += 1 + uint8_t(_gif[at]);
    ++at;
  }
  return at;
}

// The picture with its global colour table moved into the first image as a local one.
QByteArray WithLocalTable(const QByteArray &_gif)
{
  const uint8_t flags = uint8_t(_gif[GifScreenFlagsAt]);
  const qsizetype tableBytes = 3 * (2 << (flags & 7));
  const QByteArray table = _gif.mid(GifHeaderBytes, tableBytes);
  QByteArray moved = _gif;
  const qsizetype image = FirstImageAt(_gif) - tableBytes;
  moved.remove(GifHeaderBytes, tableBytes);
  moved[GifScreenFlagsAt] = char(flags & ~GifTableFlag);
  moved[image + 9] = char(uint8_t(moved[image + 9]) | GifTableFlag | (flags & 7));
  moved.insert(image + 10, table);
  return moved;
}

// Every pixel of our decode has the colour the platform's reader gives it (a clear pixel is only
// clear: its colour is never shown), and the layer's rows are the same as from the platform's
// decode.
void ExpectSameAsPlatform(const QByteArray &_gif)
{
  QImage theirs;
  QBuffer buffer;
  buffer.setData(_gif);
  ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
  ASSERT_TRUE(QImageReader(&buffer, "gif").read(&theirs));
  QString why;
  const QImage ours = GisDecodeGif(_gif, &why);
  ASSERT_FALSE(ours.isNull()) << why.toStdString();
  ASSERT_EQ(ours.size(), theirs.size());
  EXPECT_EQ(ours.format(), theirs.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_BGR888);
  int differing = 0;
  for (int y = 0; y < ours.height(); ++y)
    for (int x = 0; x < ours.width(); ++x) {
      QRgb our = ours.pixel(x, y);
      QRgb their = theirs.pixel(x, y);
      if (!theirs.hasAlphaChannel())
        their |= 0xFF000000u;
      if (qAlpha(our) == 0 && qAlpha(their) == 0)
        continue;
      if (our != their && differing++ == 0)
        ADD_FAILURE() << "first different pixel (" << x << ", " << y << "): " << std::hex << our << " against "
                      << their;
    }
  EXPECT_EQ(differing, 0);
  const TGIS_DecodedPicture layer = GisDecodePicture(_gif);
  const TGIS_DecodedPicture reference = GisDecodedPictureOf(theirs);
  EXPECT_TRUE(layer.Rows == reference.Rows);
  EXPECT_EQ(layer.Alpha, reference.Alpha);
  EXPECT_EQ(layer.HasTransparentColor, reference.HasTransparentColor);
}

int GlobalTableBits(const QByteArray &_gif) { return (uint8_t(_gif[GifScreenFlagsAt]) & 7) + 1; }

bool FirstImageInterlaced(const QByteArray &_gif)
{
  return (uint8_t(_gif[FirstImageAt(_gif) + 9]) & GifInterlaceFlag) != 0;
}

// A GIF of 4 x 1 pixels and a two-bit table (black, red, green, blue) whose LZW codes are _codes,
// each as wide as the decoder then reads them (3 bits, growing as the table fills).
QByteArray GifWithCodes(std::initializer_list<int> _codes)
{
  QByteArray gif("GIF89a\x04\x00\x01\x00\x81\x00\x00", 13);
  gif += QByteArray("\x00\x00\x00\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF", 12);
  gif += QByteArray("\x2C\x00\x00\x00\x00\x04\x00\x01\x00\x00\x02", 11);
  QByteArray data;
  uint32_t bits = 0;
  int count = 0;
  int width = 3;
  int nextFree = 6;
  bool afterClear = true;
  for (const int code : _codes) {
    bits |= uint32_t(code) << count;
    for (count += width; count >= 8; count -= 8, bits >>= 8)
      data += char(bits & 0xFF);
    if (code == 4) {
      width = 3;
      nextFree = 6;
      afterClear = true;
    } else if (code != 5) {
      if (!afterClear && ++nextFree == (1 << width))
        ++width;
      afterClear = false;
    }
  }
  if (count > 0)
    data += char(bits & 0xFF);
  gif += char(data.size()) + data + QByteArray(1, '\0') + ';';
  return gif;
}

// The picture of GifWithCodes on a logical screen of the size.
QByteArray GifOnScreen(const QByteArray &_gif, int _width, int _height)
{
  QByteArray gif = _gif;
  for (const auto &[at, value] : {std::pair{6, _width}, std::pair{8, _height}}) {
    gif[at] = char(value & 0xFF);
    gif[at + 1] = char(value >> 8);
  }
  return gif;
}

} // namespace

TEST(GifDecoder, EveryKindDecodesAsThePlatformsReaderDecodesIt)
{
  struct TCase
  {
    const char *Name;
    std::function<QByteArray()> Make;
    // What the picture must be, so that the case covers what it says.
    std::function<void(const QByteArray &)> Check;
  };
  const auto tableBits = [](int _bits) {
    return [_bits](const QByteArray &_gif) { EXPECT_EQ(GlobalTableBits(_gif), _bits); };
  };
  const auto interlaced = [](const QByteArray &_gif) { EXPECT_TRUE(FirstImageInterlaced(_gif)); };
  const auto anything = [](const QByteArray &) {};
  const QStringList interlacing{QStringLiteral("-interlace"), QStringLiteral("GIF")};
  const TCase cases[] = {
      {"a 1-bit table", [] { return ConvertToGif({GifSource(2)}); }, tableBits(1)},
      {"a 2-bit table", [] { return ConvertToGif({GifSource(4)}); }, tableBits(2)},
      {"a 4-bit table", [] { return ConvertToGif({GifSource(16)}); }, tableBits(4)},
      {"an 8-bit table", [] { return ConvertToGif({GifSource(200)}); }, tableBits(8)},
      {"interlaced", [&] { return ConvertToGif({GifSource(200)}, interlacing); },
       interlaced},
      {"interlaced, 11 rows", [&] {
         return ConvertToGif({GifSource(5, false, QSize(9, 11))}, interlacing);
       }, interlaced},
      {"with a transparent index", [] { return ConvertToGif({GifSource(16, true)}); }, anything},
      {"interlaced with a transparent index",
       [&] { return ConvertToGif({GifSource(60, true)}, interlacing); },
       interlaced},
      {"a local colour table", [] { return WithLocalTable(ConvertToGif({GifSource(16)})); },
       [](const QByteArray &_gif) { EXPECT_EQ(uint8_t(_gif[GifScreenFlagsAt]) & GifTableFlag, 0); }},
      {"a local colour table and a transparent index",
       [] { return WithLocalTable(ConvertToGif({GifSource(16, true)})); }, anything},
      {"a frame at an offset inside the screen, on the background colour",
       [] { return ConvertToGif({GifSource(16)}, {QStringLiteral("-repage"), QStringLiteral("60x50+7+5")}); },
       [](const QByteArray &_gif) { EXPECT_EQ(uint8_t(_gif[FirstImageAt(_gif) + 1]), 7); }},
      {"a frame at an offset inside the screen, on clear",
       [] { return ConvertToGif({GifSource(16, true)}, {QStringLiteral("-repage"), QStringLiteral("60x50+7+5")}); },
       [](const QByteArray &_gif) { EXPECT_EQ(uint8_t(_gif[FirstImageAt(_gif) + 3]), 5); }},
      {"animated: the first frame",
       [] { return ConvertToGif({GifSource(16), GifSource(7, true)}, {QStringLiteral("-loop"), QStringLiteral("0")}); },
       [](const QByteArray &_gif) {
         QBuffer buffer;
         buffer.setData(_gif);
         buffer.open(QIODevice::ReadOnly);
         EXPECT_EQ(QImageReader(&buffer, "gif").imageCount(), 2);
       }},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    const QByteArray gif = c.Make();
    ASSERT_GT(gif.size(), GifHeaderBytes);
    c.Check(gif);
    ExpectSameAsPlatform(gif);
  }
}

TEST(GifDecoder, DamagedPicturesAreRefusedWithTheirReason)
{
  const QByteArray large = ConvertToGif({GifSource(200, false, QSize(300, 200))});
  const qsizetype data = FirstImageAt(large) + 11;
  struct TCase
  {
    const char *Name;
    QByteArray Bytes;
    const char *Reason;  // a part of it
  };
  const TCase cases[] = {
      {"cut inside its LZW data", large.left(data + (large.size() - data) / 2), "ends inside its image data"},
      {"cut after its minimum code size", large.left(data), "ends inside its image data"},
      {"a code beyond the table", GifWithCodes({4, 0, 7}), "LZW code 7 is beyond the table (next free code 6)"},
      {"a string code right after a clear code", GifWithCodes({4, 6}), "LZW code 6 is beyond the table"},
      {"a header declaring 9000 x 9000 over a few bytes", GifDeclaringSize(9000, 9000),
       "declares 9000 x 9000 pixels, more than its 2 bytes of image data can hold"},
      {"no image before the trailer", QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14), "before its first image"},
      {"a colour table longer than the file", large.left(GifHeaderBytes + 30), "ends inside a colour table"},
      {"a minimum code size of 11", GifWithCodes({4, 0, 5}).replace(35, 1, "\x0B", 1), "minimum code size 11"},
      {"an unknown block", QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00\x99", 14), "unknown block 0x99"},
      {"a 4 x 1 image on a 15000 x 15000 screen", GifOnScreen(GifWithCodes({4, 0, 1, 2, 3, 5}), 15000, 15000),
       "logical screen of 15000 x 15000 pixels is far larger than its image of 4 x 1 pixels"},
  };
  for (const TCase &c : cases) {
    QString why;
    EXPECT_TRUE(GisDecodeGif(c.Bytes, &why).isNull()) << c.Name;
    EXPECT_TRUE(why.contains(QLatin1String(c.Reason))) << c.Name << ": " << why.toStdString();
  }
  // The same bytes whole decode, and a stream that ends on its end code, without the blocks'
  // terminator and the trailer, still holds every pixel.
  EXPECT_FALSE(GisDecodeGif(large).isNull());
  const QByteArray ended = GifWithCodes({4, 0, 1, 2, 3, 5});
  QString why;
  const QImage endedImage = GisDecodeGif(ended.left(ended.size() - 2), &why);
  ASSERT_FALSE(endedImage.isNull()) << why.toStdString();
  EXPECT_EQ(endedImage.pixel(1, 0), qRgb(255, 0, 0));
  EXPECT_EQ(endedImage.pixel(3, 0), qRgb(0, 0, 255));
  // A screen within the bound is drawn whole around the image.
  const QImage onScreen = GisDecodeGif(GifOnScreen(GifWithCodes({4, 0, 1, 2, 3, 5}), 2000, 1500), &why);
  ASSERT_EQ(onScreen.size(), QSize(2000, 1500)) << why.toStdString();
  EXPECT_EQ(onScreen.pixel(1, 0), qRgb(255, 0, 0));
}

TEST(GifDecoder, OnAFarLargerScreenOnlyTheImageIsDrawn)
{
  struct TCase
  {
    const char *Name;
    QByteArray Bytes;
    QSize Screen;
    QRect Drawn;  // on the screen
    QRgb Clear;
    QPoint At;  // on the drawn part
    QRgb Pixel;
  };
  const QRgb red = qRgb(200, 30, 40);  // GifPixelOnScreen's colours
  const QRgb green = qRgb(40, 180, 60);
  const TCase cases[] = {
      {"a 4 x 1 image on a 15000 x 15000 screen", GifOnScreen(GifWithCodes({4, 0, 1, 2, 3, 5}), 15000, 15000),
       QSize(15000, 15000), QRect(0, 0, 4, 1), qRgb(0, 0, 0), QPoint(1, 0), qRgb(255, 0, 0)},
      {"a 4 x 1 image on a 2000 x 1500 screen, drawn whole",
       GifOnScreen(GifWithCodes({4, 0, 1, 2, 3, 5}), 2000, 1500), QSize(2000, 1500), QRect(0, 0, 2000, 1500),
       qRgb(0, 0, 0), QPoint(1, 0), qRgb(255, 0, 0)},
      {"a clear 1 x 1 image at (7, 5) on a 15000 x 15000 screen", GifPixelOnScreen(15000, 15000, 7, 5, true),
       QSize(15000, 15000), QRect(7, 5, 1, 1), qRgba(40, 180, 60, 0), QPoint(0, 0), red},
      {"a 1 x 1 image at (7, 5) on a 15000 x 15000 screen", GifPixelOnScreen(15000, 15000, 7, 5, false),
       QSize(15000, 15000), QRect(7, 5, 1, 1), green, QPoint(0, 0), red},
      {"a 1 x 1 image off its 15000 x 15000 screen", GifPixelOnScreen(15000, 15000, 15000, 5, false),
       QSize(15000, 15000), QRect(0, 0, 1, 1), green, QPoint(0, 0), green},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    QString why;
    const TGIS_GifScreen drawn = GisDecodeGifOnScreen(c.Bytes, &why);
    ASSERT_FALSE(drawn.Drawn.isNull()) << why.toStdString();
    EXPECT_EQ(drawn.Screen, c.Screen);
    EXPECT_EQ(QRect(drawn.DrawnAt, drawn.Drawn.size()), c.Drawn);
    EXPECT_EQ(drawn.Clear, c.Clear);
    EXPECT_EQ(drawn.Drawn.pixel(c.At), c.Pixel);
    EXPECT_EQ(GisGifDrawnSize(c.Bytes), c.Drawn.size());
  }
}
