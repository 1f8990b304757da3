// A GIF whose logical screen is far larger than its image: the layer is the whole screen, while only
// the image is held decoded; the rest of the screen reads and draws as the platform's reader
// clears it.

#include "tests/gis/storage/PictureLayerTestSupport.h"
#include "tests/support/HostilePictures.h"

#include "gis/storage/GisDecodedPicture.h"

#include <QBuffer>
#include <QImageReader>

#include <vector>

namespace {

constexpr int FarScreenSide = 15000;
// The screen around the image that the platform's reader is asked to draw.
constexpr int NearScreenWidth = 20;
constexpr int NearScreenHeight = 12;
constexpr int ImageLeft = 7;
constexpr int ImageTop = 5;

constexpr QRgb ImageRed = qRgb(200, 30, 40);
constexpr QRgb BackgroundGreen = qRgb(40, 180, 60);

struct TScreenCase
{
  const char *Name;
  bool Clear;  // green, the background, is the transparent index
  QRgb Pixel;  // the image's
};
// An opaque pixel of the transparent index's colour makes the clear pixels take a colour of their own.
constexpr TScreenCase ScreenCases[] = {{"a transparent index", true, ImageRed},
                                       {"a transparent index of the image's colour", true, BackgroundGreen},
                                       {"a background colour", false, ImageRed}};

QByteArray ScreenCaseGif(const TScreenCase &_case, int _side)
{
  return GifPixelOnScreen(_side, _side, ImageLeft, ImageTop, _case.Clear, _case.Pixel);
}

// The picture's rows as the layer reads them from the picture decoded by the platform's reader.
TGIS_DecodedPicture PlatformDecoded(const QByteArray &_gif)
{
  QBuffer buffer;
  buffer.setData(_gif);
  buffer.open(QIODevice::ReadOnly);
  QImage theirs;
  EXPECT_TRUE(QImageReader(&buffer, "gif").read(&theirs));
  return GisDecodedPictureOf(theirs);
}

// Bytes [_start, _start + _count) of the layer's line _line.
std::vector<uint8_t> LayerBytes(TGIS_LayerPixel &_layer, int _line, int _start, int _count)
{
  std::vector<uint8_t> bytes(std::size_t(_count), 0xAB);
  EXPECT_EQ(_layer.ReadBitmapLine(bytes.data(), _line, _start, _count), _count) << "line " << _line;
  return bytes;
}

std::vector<uint8_t> RowBytes(const QImage &_rows, int _line, int _start, int _count)
{
  const uchar *row = _rows.constScanLine(_line) + _start;
  return std::vector<uint8_t>(row, row + _count);
}

} // namespace

TEST(PictureGifScreen, AFarLargerScreenHoldsOnlyTheImageDecoded)
{
  for (const TScreenCase &c : ScreenCases) {
    SCOPED_TRACE(c.Name);
    const QByteArray gif = ScreenCaseGif(c, FarScreenSide);
    if (c.Clear)
      EXPECT_EQ(gif.size(), 43);
    const TGIS_DecodedPicture decoded = GisDecodePicture(gif);
    EXPECT_EQ(decoded.Size, QSize(FarScreenSide, FarScreenSide));
    EXPECT_EQ(decoded.Rows.size(), QSize(1, 1));
    EXPECT_EQ(decoded.RowsAt, QPoint(ImageLeft, ImageTop));
    EXPECT_TRUE(decoded.Alpha.empty());
    EXPECT_EQ(decoded.HasTransparentColor, c.Clear);
  }
}

TEST(PictureGifScreen, TheLayerReadsTheScreenAsThePlatformsReaderDrawsIt)
{
  const int lineBytes = 3 * NearScreenWidth;
  for (const TScreenCase &c : ScreenCases) {
    SCOPED_TRACE(c.Name);
    const QByteArray near = GifPixelOnScreen(NearScreenWidth, NearScreenHeight, ImageLeft, ImageTop, c.Clear, c.Pixel);
    const TGIS_DecodedPicture reference = PlatformDecoded(near);
    ASSERT_EQ(reference.Rows.size(), QSize(NearScreenWidth, NearScreenHeight));
    PictureStreamLayer nearLayer = OpenPictureStream<TGIS_LayerGIF>(near);
    PictureStreamLayer farLayer = OpenPictureStream<TGIS_LayerGIF>(ScreenCaseGif(c, FarScreenSide));
    EXPECT_EQ(nearLayer.Layer->BitWidth(), NearScreenWidth);
    EXPECT_EQ(farLayer.Layer->BitWidth(), FarScreenSide);
    EXPECT_EQ(farLayer.Layer->BitHeight(), FarScreenSide);
    // The whole near screen, and the same corner of the far one, line by line and in parts that
    // begin before, at and after the image.
    for (int line = 0; line < NearScreenHeight; ++line) {
      EXPECT_EQ(LayerBytes(*nearLayer.Layer, line, 0, lineBytes), RowBytes(reference.Rows, line, 0, lineBytes));
      EXPECT_EQ(LayerBytes(*farLayer.Layer, line, 0, lineBytes), RowBytes(reference.Rows, line, 0, lineBytes));
      for (const int start : {3 * ImageLeft - 2, 3 * ImageLeft, 3 * ImageLeft + 1, 3 * ImageLeft + 3})
        EXPECT_EQ(LayerBytes(*farLayer.Layer, line, start, 4), RowBytes(reference.Rows, line, start, 4))
            << "line " << line << " from byte " << start;
    }
    // Far from the image, the screen is what it is beside it; a line is as long as the screen.
    EXPECT_EQ(LayerBytes(*farLayer.Layer, FarScreenSide - 1, 3 * (FarScreenSide - 2), 6),
              RowBytes(reference.Rows, 0, 0, 6));
    std::vector<uint8_t> beyond(6, 0);
    EXPECT_EQ(farLayer.Layer->ReadBitmapLine(beyond.data(), 0, 3 * (FarScreenSide - 1), 6), 3);
  }
}

TEST(PictureGifScreen, TheClearScreenDrawsTheMapThrough)
{
  // The far screen copied with a world file of one map unit a pixel, the 3 x 3 pixels around the
  // image drawn ten screen pixels a pixel over a blue map (TColor is blue, green, red).
  constexpr TColor mapColour = 0xC04020;
  for (const TScreenCase &c : ScreenCases) {
    SCOPED_TRACE(c.Name);
    PictureFolder folder;
    const QString path = folder.Write("far.gif", ScreenCaseGif(c, FarScreenSide));
    folder.Write("far.gfw", "1\n0\n0\n-1\n0.5\n-0.5\n");
    auto viewer = PictureViewer(30, 30);
    viewer->SetColor(mapColour);
    viewer->Add(OpenPictureLayer<TGIS_LayerGIF>(path));
    viewer->SetVisibleExtent(TGIS_Extent{double(ImageLeft - 1), double(-ImageTop - 2), double(ImageLeft + 2),
                                         double(-ImageTop + 1)});
    viewer->Draw();
    const QImage drawn = PictureDrawn(*viewer);
    KeepPictureRender(drawn, c.Name);
    EXPECT_EQ(drawn.pixel(15, 15), c.Pixel) << "the image's pixel";
    const QRgb around = c.Clear ? qRgb(0x20, 0x40, 0xC0) : BackgroundGreen;
    for (const auto &[x, y] : {std::pair{5, 5}, std::pair{25, 15}, std::pair{15, 25}})
      EXPECT_EQ(drawn.pixel(x, y), around) << x << ", " << y;
  }
}
