// Transparent colours and alpha of PNG and GIF pictures, GIF versions, interlacing and
// extensions, as drawn on the map.

#include "tests/gis/storage/PictureLayerTestSupport.h"

#include "gis/core/GisException.h"
#include "gis/storage/GisDecodedPicture.h"

#include <QFileInfo>

namespace {

// Background of the transparency checks: red 0x20, green 0x40, blue 0x80 (a style colour, red low).
constexpr TColor TransparencyBackground = 0x804020;
constexpr QRgb TransparencyBackgroundRgb = 0x204080;

// The fixture copied into a folder with a world file that makes each pixel one map unit, drawn ten
// screen pixels a pixel over the background.
QImage DrawPictureTenfold(const QString &_fixture, std::unique_ptr<TGIS_LayerPixel> (*_open)(const QString &),
                          TColor _background = TransparencyBackground)
{
  PictureFolder folder;
  const QString name = QFileInfo(_fixture).fileName();
  const QString path = folder.Write(name, PictureBytes(PictureFixture(_fixture)));
  const QString suffix = QFileInfo(name).suffix().toLower();
  folder.Write(QFileInfo(name).completeBaseName() + (suffix == QLatin1String("gif") ? ".gfw" : ".pgw"),
               "1\n0\n0\n-1\n0.5\n-0.5\n");
  std::unique_ptr<TGIS_LayerPixel> layer = _open(path);
  const int w = layer->BitWidth(), h = layer->BitHeight();
  auto viewer = PictureViewer(10 * w, 10 * h);
  viewer->SetColor(_background);
  viewer->Add(std::move(layer));
  viewer->SetVisibleExtent(TGIS_Extent{0, double(-h), double(w), 0});
  viewer->Draw();
  return PictureDrawn(*viewer);
}

std::unique_ptr<TGIS_LayerPixel> OpenPng(const QString &_path) { return OpenPictureLayer<TGIS_LayerPNG>(_path); }
std::unique_ptr<TGIS_LayerPixel> OpenGif(const QString &_path) { return OpenPictureLayer<TGIS_LayerGIF>(_path); }

// The colour at the centre of picture pixel (x, y) of a tenfold drawing.
QRgb TenfoldPixel(const QImage &_drawn, int _x, int _y) { return _drawn.pixel(10 * _x + 5, 10 * _y + 5) & 0xFFFFFF; }

} // namespace

TEST(PictureTransparency, ClearPaletteEntryAndClearGifIndexKeepOpaqueWhite)
{
  // Both pictures: white at (0,0), (1,1), (3,1) opaque and at (1,0), (0,1) clear.
  for (const auto &[fixture, open] : {std::pair{"picture-palette-clear.png", &OpenPng}, std::pair{"picture-clear.gif", &OpenGif}}) {
    const QImage drawn = DrawPictureTenfold(QString::fromLatin1(fixture), open);
    KeepPictureRender(drawn, fixture);
    EXPECT_EQ(TenfoldPixel(drawn, 1, 0), TransparencyBackgroundRgb) << fixture;
    EXPECT_EQ(TenfoldPixel(drawn, 0, 1), TransparencyBackgroundRgb) << fixture;
    EXPECT_EQ(TenfoldPixel(drawn, 0, 0), 0xFFFFFFu) << fixture;
    EXPECT_EQ(TenfoldPixel(drawn, 1, 1), 0xFFFFFFu) << fixture;
    EXPECT_EQ(TenfoldPixel(drawn, 3, 1), 0xFFFFFFu) << fixture;
    // Zero channels are drawn as 1: level 0 stands for transparent pixels.
    EXPECT_EQ(TenfoldPixel(drawn, 2, 0), 0xFF0101u) << fixture;
    EXPECT_EQ(TenfoldPixel(drawn, 3, 0), 0x0101FFu) << fixture;
  }
}

TEST(PictureTransparency, FullAlphaBlendsOverTheMap)
{
  const QImage drawn = DrawPictureTenfold(QStringLiteral("picture-alpha.png"), &OpenPng, TColor(0xFFFFFF));
  KeepPictureRender(drawn, "picture-alpha");
  // Alpha 128 red over white, opaque blue, a clear pixel, alpha 200 of (10, 20, 30).
  const struct
  {
    int x, y;
    int r, g, b;
  } expected[] = {{0, 0, 255, 127, 127}, {1, 0, 1, 1, 255}, {0, 1, 255, 255, 255}, {1, 1, 63, 71, 78}};
  for (const auto &e : expected) {
    const QRgb p = TenfoldPixel(drawn, e.x, e.y);
    EXPECT_NEAR(qRed(p), e.r, 3) << e.x << "," << e.y;
    EXPECT_NEAR(qGreen(p), e.g, 3) << e.x << "," << e.y;
    EXPECT_NEAR(qBlue(p), e.b, 3) << e.x << "," << e.y;
  }
}

TEST(PictureTransparency, ClearPixelsTakeAColourNoOpaquePixelHas)
{
  // The clear pixel's own colour (raised to 2, 2, 2) and its next neighbour are taken by opaque
  // pixels; black opaque pixels count as (1, 1, 1).
  QImage picture(4, 1, QImage::Format_ARGB32);
  picture.setPixel(0, 0, qRgba(0, 0, 0, 0));
  picture.setPixel(1, 0, qRgba(2, 2, 2, 255));
  picture.setPixel(2, 0, qRgba(2, 2, 3, 255));
  picture.setPixel(3, 0, qRgba(0, 0, 0, 255));
  const TGIS_DecodedPicture decoded = GisDecodedPictureOf(picture);
  ASSERT_TRUE(decoded.HasTransparentColor);
  EXPECT_TRUE(decoded.Alpha.empty()) << "bit transparency needs no alpha";
  const uint32_t key = decoded.TransparentColor;
  for (const int shift : {0, 8, 16})
    EXPECT_GE((key >> shift) & 0xFF, 2u);
  for (const uint32_t taken : {0x020202u, 0x020203u, 0x010101u})
    EXPECT_NE(key, taken);
  const uchar *row = decoded.Rows.constScanLine(0);
  EXPECT_EQ((uint32_t(row[2]) << 16) | (uint32_t(row[1]) << 8) | row[0], key) << "the clear pixel carries the key";
  EXPECT_EQ(row[3], 2);
  EXPECT_EQ(row[9], 0) << "opaque black stays black in the rows";

  // Any alpha between 0 and 255 keeps the alpha instead.
  picture.setPixel(1, 0, qRgba(2, 2, 2, 100));
  const TGIS_DecodedPicture partial = GisDecodedPictureOf(picture);
  EXPECT_FALSE(partial.HasTransparentColor);
  EXPECT_EQ(partial.Alpha, (std::vector<uint8_t>{0, 100, 255, 255}));
}

TEST(PictureGif, InterlacedAndPlainDrawTheSame)
{
  const QImage plain = DrawPictureTenfold(QStringLiteral("picture-plain.gif"), &OpenGif);
  const QImage interlaced = DrawPictureTenfold(QStringLiteral("picture-interlaced.gif"), &OpenGif);
  EXPECT_EQ(plain, interlaced);
  // Bands of rows: the first and last rows differ, as the picture does.
  const QImage reference = QImage(PictureFixture(QStringLiteral("picture-plain.gif"))).convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < reference.height(); ++y) {
    const QRgb p = reference.pixel(3, y);
    const QRgb raised = qRgb(std::max(qRed(p), 1), std::max(qGreen(p), 1), std::max(qBlue(p), 1));
    EXPECT_EQ(TenfoldPixel(interlaced, 3, y), raised & 0xFFFFFF) << "row " << y;
  }
  EXPECT_NE(reference.pixel(0, 0), reference.pixel(0, 9));
}

TEST(PictureGif, ExtensionsHoldingSeparatorsOpenAtTheTrueSize)
{
  auto layer = OpenPictureLayer<TGIS_LayerGIF>(PictureFixture(QStringLiteral("picture-extensions.gif")));
  EXPECT_EQ(layer->BitWidth(), 7);
  EXPECT_EQ(layer->BitHeight(), 5);
  uint8_t row[21] = {};
  ASSERT_EQ(layer->ReadBitmapLine(row, 4, 0, 21), 21);
  EXPECT_EQ(row[18], 0x00);
  EXPECT_EQ(row[19], 0xA5);
  EXPECT_EQ(row[20], 0xFF) << "orange, as blue, green and red bytes";
}

TEST(PictureGif, OtherVersionsAndEmptyImagesDoNotOpen)
{
  const QByteArray plain = PictureBytes(PictureFixture(QStringLiteral("picture-plain.gif")));
  QByteArray version88 = plain;
  version88.replace(3, 3, "88a");
  // Logical screen and image descriptor widths 0: bytes 6 and 7, and 0x26 and 0x27 (the image
  // separator at 0x21 follows the four-colour table and the control extension).
  QByteArray noWidth = plain;
  ASSERT_EQ(plain.mid(0x21, 7), QByteArray::fromHex("2c000000001000")) << "separator, left, top, width";
  for (const int at : {6, 7, 0x26, 0x27})
    noWidth[at] = 0;
  PictureFolder folder;
  for (const auto &[name, bytes] : {std::pair{"v88.gif", version88}, std::pair{"w0.gif", noWidth}}) {
    const QString path = folder.Write(QString::fromLatin1(name), bytes);
    auto layer = std::make_unique<TGIS_LayerGIF>();
    layer->SetPath(path);
    try {
      layer->Open();
      ADD_FAILURE() << name << " opened";
    } catch (const EGIS_Exception &e) {
      EXPECT_EQ(e.RefString, path) << name;
      EXPECT_EQ(e.RefCode, 0) << name;
    }
    EXPECT_FALSE(layer->IsOpened()) << name;
  }
}
