/*
 * Checks the about window's picture functions pixel by pixel: drawing a text into a picture
 * without touching its alpha, giving a text's pixels an opacity of their own, telling opaque
 * pictures from translucent ones, and the two designed pictures. The first test holds the text
 * functions against slow reference versions kept here, which work on a scratch picture as large as
 * the target. The later text tests start from a picture of one colour and one alpha, so the set of
 * alphas found afterwards shows what was changed.
 */
#include "app/voxAboutFormPictures.h"
#include "platform/fonts/FontSubstitution.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <set>

namespace {

QFont TextFont()
{
  QFont font;
  font.setFamilies(FontFamiliesFor(QStringLiteral("Tahoma")));
  // The size is in pixels, not points, so the glyphs do not grow or shrink with the screen's
  // resolution.
  font.setPixelSize(11);
  font.setBold(true);
  return font;
}

QImage Filled(QRgb pixel)
{
  QImage picture(120, 30, QImage::Format_ARGB32);
  picture.fill(pixel);
  return picture;
}

// Collects the distinct alpha values. A set with one member means that the alpha is the same over
// the whole picture.
std::set<int> Alphas(const QImage &picture)
{
  std::set<int> alphas;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      alphas.insert(qAlpha(picture.pixel(x, y)));
  return alphas;
}

// The texts drawn the plain way, over scratch pictures of the whole picture's size: what the
// windows showed before the scratch work was narrowed to the texts.
QImage WholePictureScratch(const QImage &picture, const QFont &font, const QColor &color, int x, int y,
                           const QString &text, QRgb background)
{
  QImage scratch(picture.size(), QImage::Format_ARGB32);
  scratch.fill(background);
  QPainter painter(&scratch);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.setFont(font);
  painter.setPen(color);
  // The y given is the top of the text, while drawText wants the baseline, so the font's ascent is
  // added.
  painter.drawText(x, y + QFontMetrics(font).ascent(), text);
  return scratch;
}

// White text on a transparent scratch leaves each pixel's glyph coverage in its alpha. The colour
// is mixed in by that coverage and the picture's old alpha is written back.
QImage KeepingAlphaOverTheWholePicture(QImage picture, const QFont &font, const QColor &color, int x, int y,
                                       const QString &text)
{
  const QImage coverage = WholePictureScratch(picture, font, Qt::white, x, y, text, qRgba(0, 0, 0, 0));
  for (int row = 0; row < picture.height(); ++row)
    for (int column = 0; column < picture.width(); ++column) {
      const int a = qAlpha(coverage.pixel(column, row));
      if (a == 0)
        continue;
      const QRgb old = picture.pixel(column, row);
      // Adding 127 rounds to the nearest value. From 0 to 250 at coverage 128 gives 32127 / 255 =
      // 125, and full coverage gives exactly the text colour.
      const auto mix = [a](int from, int to) { return (to * a + from * (255 - a) + 127) / 255; };
      picture.setPixel(column, row, qRgba(mix(qRed(old), color.red()), mix(qGreen(old), color.green()),
                                          mix(qBlue(old), color.blue()), qAlpha(old)));
    }
  return picture;
}

QImage OpacityOverTheWholePicture(QImage picture, const QFont &font, int x, int y, const QString &text, int alpha)
{
  // The scratch starts with red 1. Black text brings a pixel to pure black only where it covers
  // enough to take that 1 to 0, so faintly covered edge pixels stay unmarked and keep their alpha.
  const QImage mark = WholePictureScratch(picture, font, Qt::black, x, y, text, qRgb(1, 0, 0));
  for (int row = 0; row < picture.height(); ++row)
    for (int column = 0; column < picture.width(); ++column)
      if ((mark.pixel(column, row) & 0x00FFFFFFu) == 0)
        picture.setPixel(column, row, (picture.pixel(column, row) & 0x00FFFFFFu) | (QRgb(alpha) << 24));
  return picture;
}

} // namespace

// The texts touch the same pixels, to the bit, as when they were drawn over scratch pictures of
// the whole picture: small and large fonts, italic overhangs, texts reaching past every edge.
TEST(AboutFormPictures, TextsChangeThePixelsTheyDidOverAWholePictureScratch)
{
  QFont large = TextFont();
  // Large italic glyphs reach outside their advance widths, which a scratch cut too tightly around
  // the text would clip.
  large.setPixelSize(40);
  large.setItalic(true);
  QFont small = TextFont();
  small.setPixelSize(9);
  small.setBold(false);
  struct Case
  {
    QFont Font;
    int X;
    int Y;
    QString Text;
  };
  const Case cases[] = {{TextFont(), 25, 170, QStringLiteral("Ver. 9.8.7.6")},
                        {small, 3, 3, QStringLiteral("Legal notice (c) fjÅgy")},
                        {large, 150, 20, QStringLiteral("fff Wjy")},
                        {large, -30, -20, QStringLiteral("Qjf")},
                        {large, 380, 210, QStringLiteral("Wide text past the corner")},
                        {TextFont(), 10, 40, QString()}};
  // Colour and alpha change from pixel to pixel, so a result shifted by one pixel or a wrongly
  // kept alpha makes the images differ.
  QImage picture(420, 240, QImage::Format_ARGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      picture.setPixel(x, y, qRgba(x % 256, y, (x * y) % 256, (x + y) % 256));
  for (const Case &c : cases) {
    QImage drawn = picture;
    DrawTextKeepingAlpha(drawn, c.Font, QColor(250, 200, 20), c.X, c.Y, c.Text);
    EXPECT_EQ(drawn, KeepingAlphaOverTheWholePicture(picture, c.Font, QColor(250, 200, 20), c.X, c.Y, c.Text))
        << c.Text.toStdString();
    // Both sides would also agree if neither drew anything, so a text that is not empty must have
    // changed the picture.
    if (!c.Text.isEmpty()) {
      EXPECT_NE(drawn, picture) << c.Text.toStdString();
    }
    QImage opaque = picture;
    ApplyTextOpacity(opaque, c.Font, c.X, c.Y, c.Text, 200);
    EXPECT_EQ(opaque, OpacityOverTheWholePicture(picture, c.Font, c.X, c.Y, c.Text, 200)) << c.Text.toStdString();
  }
}

TEST(AboutFormPictures, OnlyAPngWithAlphaIsTranslucent)
{
  struct Case
  {
    const char *Format;
    bool Alpha;
    bool Opaque;
  };
  // The format's letter case does not matter. A PNG without alpha is opaque, and the other
  // formats, even an empty one, count as opaque although alpha is reported.
  const Case cases[] = {{"png", true, false}, {"PNG", true, false}, {"png", false, true},
                        {"tiff", true, true}, {"gif", true, true},  {"", true, true}};
  for (const Case &c : cases)
    EXPECT_EQ(IsOpaqueWICPicture(c.Format, c.Alpha), c.Opaque) << c.Format << " " << c.Alpha;
}

TEST(AboutFormPictures, TextsKeepThePicturesAlpha)
{
  QImage picture = Filled(qRgba(0, 0, 0, 77));
  DrawTextKeepingAlpha(picture, TextFont(), Qt::white, 2, 2, QStringLiteral("Ver. 1.2"));
  EXPECT_EQ(Alphas(picture), std::set<int>{77});
  // Counts the pixels that became fully white, since an untouched picture would pass the alpha
  // check too.
  int written = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      written += qRed(picture.pixel(x, y)) == 255 ? 1 : 0;
  EXPECT_GT(written, 10);
}

TEST(AboutFormPictures, TextOpacityGoesToThePurelyCoveredPixels)
{
  for (int alpha : {255, 200, 0}) {
    // The starting alpha is chosen to differ from the one applied: 90 for 0, else 0. Were they
    // equal, the set would have one member and prove nothing.
    QImage picture = Filled(qRgba(0, 0, 0, alpha == 0 ? 90 : 0));
    const int before = qAlpha(picture.pixel(0, 0));
    ApplyTextOpacity(picture, TextFont(), 2, 2, QStringLiteral("Ver. 1.2"), alpha);
    // Edge pixels of the smoothed glyphs keep the picture's alpha.
    EXPECT_EQ(Alphas(picture), (std::set<int>{before, alpha})) << alpha;
  }
  // Values outside 0 to 255 must be ignored. Cut to a byte, -1 would become 255 and show up in the
  // set.
  for (int alpha : {-1, 256}) {
    QImage picture = Filled(qRgba(0, 0, 0, 0));
    ApplyTextOpacity(picture, TextFont(), 2, 2, QStringLiteral("Ver. 1.2"), alpha);
    EXPECT_EQ(Alphas(picture), std::set<int>{0}) << alpha;
  }
}

TEST(AboutFormPictures, DesignedPictures)
{
  const QImage fallback = AboutFormDefaultImage();
  EXPECT_EQ(fallback.size(), QSize(420, 240));
  EXPECT_TRUE(fallback.hasAlphaChannel());
  EXPECT_EQ(qAlpha(fallback.pixel(0, 0)), 0);  // a rounded corner
  const QColor middle = fallback.pixelColor(210, 60);
  const QColor band = fallback.pixelColor(210, 190);
  EXPECT_GT(middle.lightness(), 240);
  EXPECT_LT(band.lightness(), 160);

  const QImage tile = AboutFormTransparentBackgroundTile();
  EXPECT_EQ(tile.size(), QSize(520, 391));
  EXPECT_FALSE(tile.hasAlphaChannel());
  EXPECT_EQ(tile.pixel(0, 0), tile.pixel(4, 0));
  EXPECT_NE(tile.pixel(0, 0), tile.pixel(5, 0));
  // Columns 0 and 5 lie in neighbouring squares of the same row, so one is light and the other
  // dark.
  const auto contrast = [&tile](int y) { return std::abs(qGray(tile.pixel(0, y)) - qGray(tile.pixel(5, y))); };
  EXPECT_GT(contrast(0), contrast(195) + 20);
  // Pixel by pixel, the checkerboard of 5-pixel squares with its contrast from the middle row out.
  int differing = 0;
  for (int y = 0; y < tile.height(); ++y) {
    // Row 0 gives 8 + 40 = 48, so light is 224 and dark 152. The middle row 195 gives 8, so 204
    // and 192. The factor 2.0 keeps the division from being an integer one.
    const int edgeContrast = int(8 + 40 * (std::abs(2.0 * y - 390) / 390));
    const QRgb light = qRgb(200 + edgeContrast / 2, 200 + edgeContrast / 2, 200 + edgeContrast / 2);
    const QRgb dark = qRgb(200 - edgeContrast, 200 - edgeContrast, 200 - edgeContrast);
    for (int x = 0; x < tile.width(); ++x)
      differing += tile.pixel(x, y) != (((x / 5 + y / 5) % 2 == 0) ? light : dark) ? 1 : 0;
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(contrast(390), contrast(195) + 20);
}
