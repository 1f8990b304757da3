/*
 * Tests the check for an empty image control, the tiling of one control's picture over another,
 * and a picture holder that remembers the format it was loaded from. Images are made in memory and
 * pass through QBuffer, so no files are needed.
 */
#include "app/voxImageFunctions.h"
#include "platform/rtl/Exception.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

QImage TwoColourTile()
{
  QImage tile(4, 3, QImage::Format_ARGB32);
  tile.fill(Qt::red);
  // The one blue pixel marks the origin of every copy of the tile in the tiled result.
  tile.setPixel(0, 0, qRgb(0, 0, 255));
  return tile;
}

} // namespace

TEST(ImageFunctions, EmptyImageControls)
{
  QLabel label;
  EXPECT_TRUE(IsImageEmpty(nullptr));
  EXPECT_TRUE(IsImageEmpty(&label));
  label.setPixmap(QPixmap::fromImage(TwoColourTile()));
  EXPECT_FALSE(IsImageEmpty(&label));
}

TEST(ImageFunctions, TileImageRepeatsTheSourceAtTheSourceControlsSteps)
{
  QLabel source, target;
  source.setPixmap(QPixmap::fromImage(TwoColourTile()));
  source.resize(5, 4);  // steps follow the control, not the picture
  target.resize(12, 9);
  TileImage(&source, &target);
  const QImage tiled = target.pixmap().toImage();
  ASSERT_EQ(tiled.size(), QSize(12, 9));
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 12; ++x) {
      // Copies start every 5 x 4 pixels while the picture covers 4 x 3, so column 4 and row 3 of
      // each step stay transparent; x = 5, y = 4 is the next blue corner.
      const bool corner = x % 5 == 0 && y % 4 == 0;
      const bool inPicture = x % 5 < 4 && y % 4 < 3;
      const QRgb expected = corner ? qRgb(0, 0, 255) : inPicture ? qRgb(255, 0, 0) : qRgba(0, 0, 0, 0);
      EXPECT_EQ(tiled.pixel(x, y), expected) << x << "," << y;
    }

  QLabel empty;
  EXPECT_THROW(TileImage(&empty, &target), Exception);
  EXPECT_THROW(TileImage(&source, nullptr), Exception);
  source.resize(0, 4);
  EXPECT_THROW(TileImage(&source, &target), Exception);
}

TEST(ImageFunctions, SavesInTheFormatItCameInAtTheStreamsPosition)
{
  QBuffer png;
  png.open(QIODevice::ReadWrite);
  TwoColourTile().save(&png, "PNG");
  png.seek(0);

  TvoxWICImage image;
  ASSERT_TRUE(image.LoadFromStream(png));
  EXPECT_EQ(image.ImageFormat(), QByteArray("png"));

  QBuffer out;
  out.open(QIODevice::ReadWrite);
  // The position is 4 after this, so the picture has to follow the text instead of overwriting it.
  out.write("head");
  image.FixedSaveToStream(out);
  EXPECT_TRUE(out.data().startsWith("head\x89PNG"));
  EXPECT_EQ(QImage::fromData(out.data().mid(4), "PNG").convertToFormat(QImage::Format_ARGB32), TwoColourTile());

  image.SetImageFormat("no-such-format");
  EXPECT_THROW(image.FixedSaveToStream(out), Exception);

  // A picture of a format the plug-ins decode is recognised from its content as before.
  QBuffer jpeg;
  jpeg.open(QIODevice::ReadWrite);
  TwoColourTile().save(&jpeg, "JPEG");
  jpeg.seek(0);
  ASSERT_TRUE(image.LoadFromStream(jpeg));
  EXPECT_EQ(image.ImageFormat(), QByteArray("jpeg"));
  EXPECT_EQ(image.Image().size(), TwoColourTile().size());

  QBuffer junk;
  junk.setData("not a picture");
  junk.open(QIODevice::ReadOnly);
  EXPECT_FALSE(image.LoadFromStream(junk));
  // A failed load also drops the JPEG picture held before.
  EXPECT_TRUE(image.Empty());
}
