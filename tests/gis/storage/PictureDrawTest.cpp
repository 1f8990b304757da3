// The sample picture drawn on the map against GDAL's reading of it, and pictures drawn again after
// their layers went dormant.

#include "tests/gis/storage/PictureLayerTestSupport.h"

namespace {

const QByteArray EarthWorld = "0.17578125\n0\n0\n-0.17578125\n-179.912109375\n89.912109375\n";

// A viewer of the size showing the extent, with the sample picture (and its world file) as its layer.
std::unique_ptr<TGIS_ViewerBmp> EarthViewer(const PictureFolder &_folder, int _width, int _height, const TGIS_Extent &_extent)
{
  const QString path = _folder.Write(QStringLiteral("earth.jpg"), PictureBytes(EarthPicturePath()));
  _folder.Write(QStringLiteral("earth.jgw"), EarthWorld);
  auto viewer = PictureViewer(_width, _height);
  viewer->Add(OpenPictureLayer<TGIS_LayerJPG>(path));
  viewer->SetVisibleExtent(_extent);
  return viewer;
}

} // namespace

TEST(PictureDrawEarth, OneToOneWindowMatchesGdal)
{
  // Picture pixels 1024..1535 and 256..767: longitudes 0..90, latitudes -45..45.
  PictureFolder folder;
  auto viewer = EarthViewer(folder, 512, 512, TGIS_Extent{0, -45, 90, 45});
  viewer->Draw();
  const QImage drawn = PictureDrawn(*viewer);
  const QImage reference(PictureFixture(QStringLiteral("earth-srcwin-1024-256.png")));
  KeepPictureRender(drawn, "earth-window");
  const PictureDifference d = ComparePictures(drawn, reference);
  EXPECT_LE(d.Largest, 4);
  EXPECT_LT(d.Mean, 1.0);
}

TEST(PictureDrawEarth, WholePictureReducedLinesUpWithGdal)
{
  PictureFolder folder;
  auto viewer = EarthViewer(folder, 1024, 512, TGIS_Extent{-180, -90, 180, 90});
  viewer->Draw();
  const QImage drawn = PictureDrawn(*viewer);
  const QImage reference(PictureFixture(QStringLiteral("earth-outsize-1024x512.png")));
  KeepPictureRender(drawn, "earth-reduced");
  // GDAL averages through libjpeg's scaled decoding, the layer samples: only a loose bound, but a
  // shifted, flipped or colour-swapped picture lies far beyond it.
  const PictureDifference d = ComparePictures(drawn, reference);
  EXPECT_LT(d.Mean, 8.0);
  QImage flipped = reference.mirrored(false, true);
  EXPECT_GT(ComparePictures(drawn, flipped).Mean, 3 * d.Mean);
  EXPECT_GT(ComparePictures(drawn, reference.rgbSwapped()).Mean, 3 * d.Mean);
}

TEST(PictureDormancy, JpegDrawsTheSameAfterDormant)
{
  PictureFolder folder;
  auto viewer = EarthViewer(folder, 300, 200, TGIS_Extent{-30, -20, 60, 40});
  viewer->Draw();
  const QImage first = PictureDrawn(*viewer);
  static_cast<TGIS_LayerJPG *>(viewer->Items().front().get())->Dormant();
  viewer->Draw();
  EXPECT_EQ(PictureDrawn(*viewer), first);
}

TEST(PictureDormancy, PngReloadsFromItsFileAndFromAStream)
{
  PictureFolder folder;
  const QString path = folder.Write(QStringLiteral("p.png"), PictureBytes(PictureFixture(QStringLiteral("picture-alpha.png"))));
  folder.Write(QStringLiteral("p.pgw"), "1\n0\n0\n-1\n0.5\n-0.5\n");
  auto viewer = PictureViewer(20, 20);
  auto *fromFile = static_cast<TGIS_LayerPNG *>(viewer->Add(OpenPictureLayer<TGIS_LayerPNG>(path)));
  viewer->SetVisibleExtent(TGIS_Extent{0, -2, 2, 0});
  viewer->Draw();
  const QImage first = PictureDrawn(*viewer);
  fromFile->Dormant();
  EXPECT_FALSE(fromFile->HasPicture());
  viewer->Draw();
  EXPECT_TRUE(fromFile->HasPicture());
  EXPECT_EQ(PictureDrawn(*viewer), first);

  // The same picture from a stream, placed by its owner.
  PictureStreamLayer streamed = OpenPictureStream<TGIS_LayerPNG>(PictureBytes(path));
  streamed.Layer->SetExtent(TGIS_Extent{0, -2, 2, 0});
  auto *fromStream = static_cast<TGIS_LayerPNG *>(streamed.Layer.get());
  std::vector<uint8_t> before(6), after(6);
  ASSERT_EQ(fromStream->ReadBitmapLine(before.data(), 1, 0, 6), 6);
  fromStream->Dormant();
  EXPECT_FALSE(fromStream->HasPicture());
  fromStream->Alive();
  ASSERT_TRUE(fromStream->HasPicture());
  ASSERT_EQ(fromStream->ReadBitmapLine(after.data(), 1, 0, 6), 6);
  EXPECT_EQ(before, after);
}

TEST(PictureKeptRows, JpegAboveItsThresholdDrawsAgainAsWhenDecodedAfresh)
{
  // The sample picture has 2 megapixels: with a threshold of 1 the decoder keeps one strip and
  // the layer keeps the rows it drew. Views drawn again, after another view and at another scale
  // give what a layer that keeps nothing (saving memory) decodes each time.
  PictureFolder folder;
  const QString path = folder.Write(QStringLiteral("earth.jpg"), PictureBytes(EarthPicturePath()));
  folder.Write(QStringLiteral("earth.jgw"), EarthWorld);
  const auto viewerWith = [&path](TGIS_LayerDormantMode _mode) {
    auto viewer = PictureViewer(400, 250);
    auto layer = std::make_unique<TGIS_LayerJPG>();
    layer->SetPath(path);
    layer->SetMemoryThreshold(1);
    layer->SetDormantMode(_mode);
    layer->Open();
    viewer->Add(std::move(layer));
    return viewer;
  };
  auto keeping = viewerWith(gisLayerDormantStandard);
  auto decoding = viewerWith(gisLayerDormantAgressive);
  const TGIS_Extent views[] = {{-30, -20, 60, 40}, {-30, -20, 60, 40}, {-180, -90, 180, 90},
                               {10, 10, 40, 30},   {-30, -20, 60, 40}, {10, 10, 40, 30}};
  for (const TGIS_Extent &view : views) {
    keeping->SetVisibleExtent(view);
    decoding->SetVisibleExtent(view);
    keeping->Draw();
    decoding->Draw();
    const QImage kept = PictureDrawn(*keeping);
    EXPECT_EQ(kept, PictureDrawn(*decoding)) << view.XMin << " " << view.YMin;
    // Something of the picture was drawn, not only the background.
    EXPECT_NE(kept.pixel(200, 125), qRgb(255, 255, 255));
  }
}
