#include "app/voxAboutFormPictures.h"
#include "platform/fonts/FontSubstitution.h"

#include <QColor>
#include <QFont>
#include <QImage>

#include <gtest/gtest.h>

#include <set>

namespace {

QFont TextFont()
{
  QFont font;
  font.setFamilies(FontFamiliesFor(QStringLiteral("Tahoma")));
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

std::set<int> Alphas(const QImage &picture)
{
  std::set<int> alphas;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      alphas.insert(qAlpha(picture.pixel(x, y)));
  return alphas;
}

} // namespace

TEST(AboutFormPictures, OnlyAPngWithAlphaIsTranslucent)
{
  struct Case
  {
    const char *Format;
    bool Alpha;
    bool Opaque;
  };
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
  int written = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      written += qRed(picture.pixel(x, y)) == 255 ? 1 : 0;
  EXPECT_GT(written, 10);
}

TEST(AboutFormPictures, TextOpacityGoesToThePurelyCoveredPixels)
{
  for (int alpha : {255, 200, 0}) {
    QImage picture = Filled(qRgba(0, 0, 0, alpha == 0 ? 90 : 0));
    const int before = qAlpha(picture.pixel(0, 0));
    ApplyTextOpacity(picture, TextFont(), 2, 2, QStringLiteral("Ver. 1.2"), alpha);
    // Edge pixels of the smoothed glyphs keep the picture's alpha.
    EXPECT_EQ(Alphas(picture), (std::set<int>{before, alpha})) << alpha;
  }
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
  const auto contrast = [&tile](int y) { return std::abs(qGray(tile.pixel(0, y)) - qGray(tile.pixel(5, y))); };
  EXPECT_GT(contrast(0), contrast(195) + 20);
  EXPECT_GT(contrast(390), contrast(195) + 20);
}
