/*
 * Checks the base behaviour of a raster layer: what opening fills in, how rows are read from
 * imported pixels, and when the source file is held open. Most tests make a layer from a path and
 * an image or grid, set fields a format would fill before opening, and then look at the result.
 * Opening derives extent, texts and pixel information, so such fields must be set first. Row
 * buffers are filled with 0xEE beforehand where a test must tell bytes written from bytes left
 * alone.
 */
#include "tests/gis/raster/PixelTestSupport.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/viewer/GisIni.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "gis/viewer/GisViewer.h"
#include "gis/vector/GisShapePolygon.h"

TEST(PixelLayerCore, ARasterWithoutGeoreferenceLiesAroundTheOriginInPixels)
{
  PixelFolder folder;
  auto layer = TTestRasterLayer::Picture(folder.Path(QStringLiteral("plain.png")), PixelTestImage(640, 480));
  layer->Open();
  const TGIS_Extent e = layer->Extent();
  // Whole coordinates fall on pixel centres, with the first pixel centred on the origin and rows
  // running downward. So 640 columns span -0.5 to 639.5, and 480 rows span 0.5 down to 0.5 - 480 =
  // -479.5.
  EXPECT_DOUBLE_EQ(e.XMin, -0.5);
  EXPECT_DOUBLE_EQ(e.YMin, -479.5);
  EXPECT_DOUBLE_EQ(e.XMax, 639.5);
  EXPECT_DOUBLE_EQ(e.YMax, 0.5);
  EXPECT_EQ(layer->FileInfo(), QStringLiteral("Generic Pixel Layer\r\n640 x 480"));
  EXPECT_EQ(layer->CellWidth(), 640);
  EXPECT_EQ(layer->CellHeight(), 480);
  EXPECT_EQ(layer->BandsCount(), 3);
  EXPECT_EQ(layer->PagesCount(), 1);
  EXPECT_EQ(layer->CurrentPage(), 1);
  EXPECT_EQ(layer->PixelFileInfo().BitsPerPixel, 24);
  EXPECT_FALSE(layer->IsGridImage());
}

TEST(PixelLayerCore, AGridWithoutFileInformationGetsTheGridText)
{
  PixelFolder folder;
  // The outer list holds rows, so two lists of three values read as 3 x 2, width first.
  auto layer = TTestRasterLayer::Grid(folder.Path(QStringLiteral("dem.grd")), {{1, 2, 3}, {4, 5, 6}});
  layer->Open();
  EXPECT_TRUE(layer->IsGridImage());
  EXPECT_EQ(layer->FileInfo(), QStringLiteral("Generic Pixel-Grid Layer\r\n3 x 2"));
  EXPECT_EQ(layer->View3D.Mode, gis3DLayerTypeDem);
  // The format's own text stays.
  auto told = TTestRasterLayer::Grid(folder.Path(QStringLiteral("told.grd")), {{1}});
  // The text is set before opening, which fills in the generic one just where none is present.
  told->FFileInfo = QStringLiteral("Surfer grid");
  told->Open();
  EXPECT_EQ(told->FileInfo(), QStringLiteral("Surfer grid"));
}

TEST(PixelLayerCore, OneBandWithoutFileInformationIsAnEightBitGrayImageUnlessAGrid)
{
  PixelFolder folder;
  auto image = TTestRasterLayer::Picture(folder.Path(QStringLiteral("gray.png")), PixelTestImage(4, 4));
  // The band count is changed before opening, since the pixel information is derived from it
  // there.
  image->FBandsCount = 1;
  image->Open();
  EXPECT_EQ(image->PixelFileInfo().BitsPerPixel, 8);
  EXPECT_EQ(image->PixelFileInfo().BandsNumber, 1);
  EXPECT_TRUE(image->PixelFileInfo().GrayScaleImage);
  EXPECT_TRUE(image->isGrayScaleImage);

  auto grid = TTestRasterLayer::Grid(folder.Path(QStringLiteral("one.grd")), {{1, 2}});
  grid->Open();
  EXPECT_EQ(grid->PixelFileInfo().BitsPerPixel, 8);
  EXPECT_TRUE(grid->PixelFileInfo().GridImage);
  // A grid's single band holds values rather than gray levels, so it gets the 8 bits but not the
  // gray flag.
  EXPECT_FALSE(grid->PixelFileInfo().GrayScaleImage);

  // What a format filled in stays.
  auto told = TTestRasterLayer::Picture(folder.Path(QStringLiteral("told.png")), PixelTestImage(4, 4));
  told->FBandsCount = 1;
  told->FPixelFileInfo->BitsPerPixel = 16;
  told->Open();
  EXPECT_EQ(told->PixelFileInfo().BitsPerPixel, 16);
  // With the depth already given as 16, opening does not mark the image as gray either, although
  // it has one band.
  EXPECT_FALSE(told->isGrayScaleImage);
}

TEST(PixelLayerCore, AntialiasStaysOffAndCurrentPageIsWrittenOnlyWhenSet)
{
  PixelFolder folder;
  auto layer = TTestRasterLayer::Picture(folder.Path(QStringLiteral("pages.png")), PixelTestImage(2, 2));
  layer->Open();
  layer->SetAntialias(true);
  EXPECT_FALSE(layer->Antialias());

  TGIS_Ini ini(nullptr, folder.Path(QStringLiteral("pages.ini")));
  ini.SetSection(QStringLiteral("Layer"));
  {
    // The block ends the scope before the ini is read directly below.
    TGIS_ConfigSectionScope scope(*layer, ini);
    layer->WriteConfigOptions();
  }
  // Opening made the page 1: the key is written.
  EXPECT_EQ(ini.ReadRawValue(QStringLiteral("CurrentPage")), QStringLiteral("1"));

  // A page other than the current one is stored, so that a reader which took it over would be
  // noticed: the layer must stay on page 1.
  ini.WriteInteger(QStringLiteral("CurrentPage"), 3, 0);
  {
    TGIS_ConfigSectionScope scope(*layer, ini);
    layer->ReadConfigOptions();
  }
  EXPECT_EQ(layer->CurrentPage(), 1) << "the base has no pages to turn";

  // A layer never opened is on page 0, which is not written.
  auto unopened = TTestRasterLayer::Picture(folder.Path(QStringLiteral("new.png")), PixelTestImage(2, 2));
  TGIS_Ini fresh(nullptr, folder.Path(QStringLiteral("new.ini")));
  fresh.SetSection(QStringLiteral("Layer"));
  {
    TGIS_ConfigSectionScope scope(*unopened, fresh);
    unopened->WriteConfigOptions();
  }
  // The text "nil" is what the raw reader answers for a key that is not there, which tells an
  // unwritten key from a stored 0.
  EXPECT_EQ(fresh.ReadRawValue(QStringLiteral("CurrentPage")), QStringLiteral("nil")) << "no key";
}

TEST(PixelLayerCore, AnEmptyRasterOpensWithAnEmptyExtentAndDrawsNothing)
{
  PixelFolder folder;
  // Both ways of being empty are tried: three rows without cells, and no rows at all. The second
  // leaves no first row from which a width could be taken, so code that looks at row 0 must check
  // first.
  for (const QSize size : {QSize(0, 3), QSize(3, 0)}) {
    auto layer = TTestRasterLayer::Grid(folder.Path(QStringLiteral("empty.grd")),
                                        TGIS_GridArray(std::size_t(size.height()),
                                                       TGIS_SingleArray(std::size_t(size.width()), 1.0f)));
    EXPECT_NO_THROW(layer->Open());
    EXPECT_TRUE(GisIsEmptyExtent(layer->Extent()));
    EXPECT_FALSE(layer->Draw());
    uint8_t buffer[9] = {};
    // Nine bytes are asked and none exist, so the reader answers 0 rather than failing.
    EXPECT_EQ(layer->ReadBitmapLineRaw(buffer, 0, 0, 9), 0);
  }
}

TEST(PixelLayerCore, DrawAnswersFalseUntilRastersAreDrawn)
{
  PixelFolder folder;
  TGIS_Viewer viewer;
  auto *layer = static_cast<TTestRasterLayer *>(
    viewer.Add(TTestRasterLayer::Picture(folder.Path(QStringLiteral("draw.png")), PixelTestImage(8, 8))));
  EXPECT_FALSE(layer->Draw());
  auto alone = TTestRasterLayer::Picture(folder.Path(QStringLiteral("alone.png")), PixelTestImage(8, 8));
  alone->Open();
  EXPECT_FALSE(alone->Draw()) << "without a viewer";
}

TEST(PixelLayerCore, TheBaseReaderCopiesImportedRowsAndCutsRequestsToThem)
{
  PixelFolder folder;
  const QImage image = PixelTestImage(4, 3);
  auto layer = TTestRasterLayer::Picture(folder.Path(QStringLiteral("rows.png")), image);
  layer->Open();
  // Arguments are row, first pixel and pixel count. Two pixels give six bytes, and the first of
  // them is column 1 of the image, hence the 1 + k below.
  const std::vector<uint8_t> row = layer->ReadRow(1, 1, 2);
  ASSERT_EQ(row.size(), 6u);
  for (int k = 0; k < 2; ++k) {
    const QRgb expected = image.pixel(1 + k, 1);
    // Rows are delivered as blue, green, red, the reverse of the order in which the channels are
    // usually named.
    EXPECT_EQ(row[std::size_t(3 * k)], qBlue(expected));
    EXPECT_EQ(row[std::size_t(3 * k + 1)], qGreen(expected));
    EXPECT_EQ(row[std::size_t(3 * k + 2)], qRed(expected));
  }

  struct TCase
  {
    int32_t row, start, bytes, delivered;
  };
  // Start and length count bytes here, not pixels. A row of 4 pixels has 12 bytes, so a start of 6
  // with 12 asked runs to 18 and is cut to the 6 that remain.
  const TCase cases[] = {
    {0, 0, 12, 12}, {0, 6, 12, 6},   // cut at the row's end
    {0, 12, 3, 0},  {0, 30, 3, 0},   // starts past the row: nothing, never a negative count
    {-1, 0, 12, 0}, {3, 0, 12, 0},   // rows outside
    {0, -3, 12, 0}, {0, 0, -6, 0},   // negative starts and counts
  };
  for (const TCase &c : cases) {
    // The buffer is larger than any request, so the byte just after the delivered ones can be
    // checked without leaving it.
    std::vector<uint8_t> buffer(64, 0xEE);
    EXPECT_EQ(layer->ReadBitmapLineRaw(buffer.data(), c.row, c.start, c.bytes), c.delivered)
      << c.row << " " << c.start << " " << c.bytes;
    EXPECT_EQ(buffer[std::size_t(std::max(c.delivered, 0))], 0xEE) << "nothing written past the delivered bytes";
  }
}

TEST(PixelLayerCore, PaletteReadersTurnRawRowsIntoPaletteColours)
{
  PixelFolder folder;
  // Sixteen colours serve every depth: one-bit images take the first two, four-bit and eight-bit
  // images take them all.
  const QList<QRgb> palette = {qRgb(0, 0, 0), qRgb(250, 20, 30), qRgb(0, 200, 0), qRgb(7, 8, 9), qRgb(1, 2, 3),
                               qRgb(10, 20, 30), qRgb(40, 50, 60), qRgb(70, 80, 90), qRgb(100, 110, 120),
                               qRgb(130, 140, 150), qRgb(160, 170, 180), qRgb(190, 200, 210), qRgb(220, 230, 240),
                               qRgb(11, 22, 33), qRgb(44, 55, 66), qRgb(77, 88, 99)};
  // Palette colour with zero channels raised to 1, as opening leaves level 0 free.
  const auto raised = [&](int index) {
    const QRgb c = palette[index];
    return std::array<uint8_t, 3>{uint8_t(std::max(qBlue(c), 1)), uint8_t(std::max(qGreen(c), 1)),
                                  uint8_t(std::max(qRed(c), 1))};
  };
  struct TCase
  {
    int32_t bits;
    int32_t width;
    int32_t first;
    int32_t count;
  };
  // Odd first pixels, counts crossing byte boundaries, requests running past the row.
  const TCase cases[] = {{1, 21, 0, 21}, {1, 21, 3, 9}, {1, 21, 7, 14}, {1, 21, 19, 6}, {4, 9, 0, 9},
                         {4, 9, 1, 4},   {4, 9, 3, 8},  {4, 9, 8, 1},   {8, 7, 0, 7},   {8, 7, 5, 2}};
  for (const TCase &c : cases) {
    const int colours = 1 << std::min(c.bits, 4);
    // The y term shifts the index by 5 from row to row, which is no multiple of 2 or 16. A reader
    // that took row 0 in place of row 1 would therefore get every pixel wrong.
    const auto indexOf = [&](int x, int y) { return (x * 3 + y * 5 + x / 3) % colours; };
    const QList<QRgb> used = palette.mid(0, colours);
    auto layer = TTestRasterLayer::Picture(folder.Path(QStringLiteral("palette.png")),
                                           PixelPaletteImage(c.width, 2, used, indexOf), c.bits);
    layer->Open();
    EXPECT_EQ(layer->bitPalette[0].rgbBlue, 1) << "zero channels of the palette are raised";
    const std::vector<uint8_t> row = layer->ReadRow(1, c.first, c.count);
    ASSERT_EQ(row.size(), std::size_t(3 * c.count)) << "palette readers answer the count asked";
    // For width 21, first 19 and count 6 this is 2: the answer has 18 bytes, of which 6 hold
    // colours and 12 keep the filler.
    const int32_t inside = std::min(c.count, c.width - c.first);
    for (int32_t k = 0; k < inside; ++k) {
      const auto expected = raised(indexOf(c.first + k, 1));
      for (int channel = 0; channel < 3; ++channel)
        EXPECT_EQ(row[std::size_t(3 * k + channel)], expected[std::size_t(channel)])
          << c.bits << " bits, pixel " << c.first + k << " channel " << channel;
    }
    for (std::size_t k = std::size_t(3 * inside); k < row.size(); ++k)
      EXPECT_EQ(row[k], 0xEE) << "pixels past the row stay untouched";
  }
}

TEST(PixelLayerCore, TheEightBitReaderAsksOnlyForTheBytesOfTheRow)
{
  PixelFolder folder;
  const QList<QRgb> palette = {qRgb(10, 10, 10), qRgb(20, 20, 20), qRgb(30, 30, 30)};
  auto layer = TTestRasterLayer::Picture(folder.Path(QStringLiteral("eight.png")),
                                         PixelPaletteImage(5, 1, palette, [](int x, int) { return x % 3; }), 8);
  layer->Open();
  // Pixels 3 and 4 exist, 5 and 6 do not: only two are converted.
  const std::vector<uint8_t> row = layer->ReadRow(0, 3, 4);
  ASSERT_EQ(row.size(), 12u);
  // Pixel 3 has index 3 % 3 = 0 and pixel 4 has index 1, giving the grays 10 and 20. The answer
  // still has room for the four pixels asked.
  EXPECT_EQ(row[0], 10);
  EXPECT_EQ(row[3], 20);
  EXPECT_EQ(row[6], 0xEE);
  EXPECT_EQ(row[9], 0xEE);
}

TEST(PixelLayerCore, OpeningASecondRasterMakesTheFirstDormantUntilItsNextAlive)
{
  PixelFolder folder;
  const QString first = folder.Path(QStringLiteral("first.png"));
  const QString second = folder.Path(QStringLiteral("second.png"));
  // The pictures are saved to disk because a source counts as open just when there is a file
  // behind the path.
  ASSERT_TRUE(PixelTestImage(4, 4).save(first));
  ASSERT_TRUE(PixelTestImage(4, 4).save(second));
  TGIS_Viewer viewer;
  // The viewer owns the added layer and opens it; the plain pointer is good for as long as the
  // viewer keeps the layer.
  auto *one = static_cast<TTestRasterLayer *>(viewer.Add(TTestRasterLayer::PictureFile(first)));
  EXPECT_TRUE(one->IsSourceOpen());
  auto *two = static_cast<TTestRasterLayer *>(viewer.Add(TTestRasterLayer::PictureFile(second)));
  EXPECT_TRUE(two->IsSourceOpen());
  EXPECT_FALSE(one->IsSourceOpen()) << "one raster file at a time stays open";
  // Waking a dormant layer opens its file again, so code that reads from the source has to wake
  // the layer first.
  one->Alive();
  EXPECT_TRUE(one->IsSourceOpen());
  one->Dormant();
  EXPECT_FALSE(one->IsSourceOpen());
  // A path without a file gives no stream, and no failure.
  auto missing = TTestRasterLayer::Picture(folder.Path(QStringLiteral("missing.png")), PixelTestImage(2, 2));
  missing->Open();
  EXPECT_FALSE(missing->IsSourceOpen());
}

namespace {

// The test raster kind made by the registry from a path alone: its picture is the file's.
class TPixelCoreProjectRaster : public TTestRasterLayer
{
protected:
  // The registry knows nothing but a path, so the picture is loaded here, before the base step
  // runs on the layer. The path must be set by then.
  void StampAndReadConfig() override
  {
    setPicture(QImage(Path()), 24);
    TTestRasterLayer::StampAndReadConfig();
  }
};

} // namespace

TEST(PixelLayerCore, AProjectOpeningItsRastersLeavesOnlyTheLastOpenAndTheExtentOfAll)
{
  PixelFolder folder;
  QByteArray project = "[VarovEDE]\n";
  for (int n = 1; n <= 4; ++n) {
    // The format is named because the ending .pcr tells Qt nothing. That ending is what leads the
    // project to the test's own layer class.
    ASSERT_TRUE(PixelTestImage(4, 4).save(folder.Path(QStringLiteral("r%1.pcr").arg(n)), "PNG"));
    // Each picture one pixel further right and up than the one before.
    QFile world(folder.Path(QStringLiteral("r%1.prw").arg(n)));
    ASSERT_TRUE(world.open(QIODevice::WriteOnly));
    // A world file lists the column step, two rotations, the row step and the centre of the upper
    // left pixel. Picture n is centred there on (n, n + 3) and is 4 pixels wide and high, so it
    // spans n - 0.5 to n + 3.5 both ways.
    world.write(QStringLiteral("1\n0\n0\n-1\n%1\n%2\n").arg(n).arg(n + 3).toLatin1());
    project += "[VarovEDE Layer" + QByteArray::number(n) + "]\nName=r" + QByteArray::number(n) + "\nPath=r" +
               QByteArray::number(n) + ".pcr\n";
  }
  QFile file(folder.Path(QStringLiteral("map.dezed")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(project);
  // This file object lives until the end of the test, so it is closed by hand to have the text on
  // disk before the viewer reads it. The world files are closed as their loop pass ends.
  file.close();
  // The registry is shared by the whole program, so it is emptied to let the test's kind alone
  // answer for the project's files.
  UnregisterAllLayerClasses();
  RegisterLayerClass(QStringLiteral("DK-PCR"), QStringLiteral("Test rasters"), GisLayerClass<TPixelCoreProjectRaster>(),
                     QStringLiteral(".pcr"), gisRegisteredLayerTypePixel, gisRegisteredFormatTypeLocal,
                     gisRegisteredOperationOpen, true);
  TGIS_Viewer viewer;
  viewer.Open(folder.Path(QStringLiteral("map.dezed")));
  // The built-in kinds are put back before the first ASSERT, which would leave the test on failure
  // and let later tests run with an empty or foreign registry.
  UnregisterAllLayerClasses();
  RegisterBuiltinLayerKinds();
  ASSERT_EQ(viewer.Items().size(), 4u);
  // Opening a raster puts the one before it to sleep, so of four the last alone still holds its
  // file.
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(static_cast<TTestRasterLayer &>(*viewer.Items()[i]).IsSourceOpen(), i == 3) << i;
  EXPECT_FALSE(viewer.AddingInBulk());
  // The extent reaches from the first picture to the last.
  const TGIS_Extent extent = viewer.Extent();
  // The first picture begins at 1 - 0.5 = 0.5 and the fourth ends at 4 + 3.5 = 7.5, in both
  // directions.
  EXPECT_DOUBLE_EQ(extent.XMin, 0.5);
  EXPECT_DOUBLE_EQ(extent.XMax, 7.5);
  EXPECT_DOUBLE_EQ(extent.YMin, 0.5);
  EXPECT_DOUBLE_EQ(extent.YMax, 7.5);
}

TEST(PixelLayerCore, TheCuttingPolygonIsOwnedAndKeptWhenGivenAgain)
{
  PixelFolder folder;
  auto layer = TTestRasterLayer::Picture(folder.Path(QStringLiteral("cut.png")), PixelTestImage(2, 2));
  auto polygon = std::make_unique<TGIS_ShapePolygon>();
  TGIS_ShapePolygon *held = polygon.get();
  layer->SetCuttingPolygon(std::move(polygon));
  EXPECT_EQ(layer->CuttingPolygon(), held);
  // A second owner is made for a polygon the layer already owns. The setter has to notice that the
  // pointers are equal and give up the new ownership; deleting either one would leave the layer
  // with a dead polygon.
  layer->SetCuttingPolygon(std::unique_ptr<TGIS_ShapePolygon>(held));
  EXPECT_EQ(layer->CuttingPolygon(), held) << "the polygon already held stays";
  layer->SetCuttingPolygon(nullptr);
  EXPECT_EQ(layer->CuttingPolygon(), nullptr);
}

TEST(PixelLayerCore, GrayAndInvertedPalettes)
{
  PixelFolder folder;
  auto layer = TTestRasterLayer::Picture(folder.Path(QStringLiteral("pal.png")), PixelTestImage(2, 2));
  struct TCase
  {
    int32_t colours, imageType, lastLevel;
  };
  // Levels rise in whole steps of 255 / (colours - 1). Two, 16 and 256 colours divide evenly and
  // end on 255; five give a step of 63, so the last level is 4 x 63 = 252. Two colours also get an
  // image type of their own.
  for (const TCase &c : {TCase{2, 1, 255}, TCase{16, 2, 255}, TCase{256, 2, 255}, TCase{5, 2, 252}}) {
    layer->colorsNo = c.colours;
    layer->MakeGrayPalette();
    EXPECT_EQ(layer->imageType, c.imageType) << c.colours;
    EXPECT_EQ(layer->bitPalette[0].rgbRed, 0);
    EXPECT_EQ(layer->bitPalette[std::size_t(c.colours - 1)].rgbGreen, c.lastLevel) << c.colours;
  }
  // The palette is built anew, since the loop left one of five colours behind.
  layer->colorsNo = 2;
  layer->MakeGrayPalette();
  layer->InvertPalette();
  EXPECT_EQ(layer->bitPalette[0].rgbBlue, 255);
  EXPECT_EQ(layer->bitPalette[1].rgbBlue, 0);
}

TEST(PixelLayerCore, DoublesAreReadInEitherByteOrderFromTheSource)
{
  PixelFolder folder;
  const QString path = folder.Path(QStringLiteral("doubles.png"));
  const double value = 1234.5;
  QByteArray bytes(reinterpret_cast<const char *>(&value), sizeof value);
  QByteArray reversed = bytes;
  std::reverse(reversed.begin(), reversed.end());
  // The file holds no picture at all, just two doubles: first the bytes as they lie in memory,
  // which is little-endian on a little-endian machine, then the same bytes reversed. It is written
  // before opening so that the layer finds a source.
  WritePixelSideFile(path, bytes + reversed);
  auto layer = TTestRasterLayer::Picture(path, PixelTestImage(2, 2));
  layer->Open();
  ASSERT_TRUE(layer->IsSourceOpen());
  // Reading moves the source on by eight bytes, so the little-endian read must come first to match
  // the order in the file.
  EXPECT_DOUBLE_EQ(layer->ReadDoubleLE(), value);
  EXPECT_DOUBLE_EQ(layer->ReadDoubleBE(), value);
}

TEST(PixelLayerCore, LineAlphaComesFromTheImportedAlphaWithinItsBounds)
{
  PixelFolder folder;
  TGIS_Viewer viewer;
  auto *layer = static_cast<TTestRasterLayer *>(
    viewer.Add(TTestRasterLayer::Picture(folder.Path(QStringLiteral("alpha.png")), PixelTestImage(3, 2))));
  ASSERT_TRUE(layer->defaultPartialTransparent);
  // One alpha value a pixel, row after row. Row 1, column 1 of a picture 3 wide is index 1 x 3 + 1
  // = 4, which holds 5. Four are asked but the row has two left, so two are written.
  layer->impAlpha = {1, 2, 3, 4, 5, 6};
  uint8_t alpha[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  layer->ApplyLineTransparency(alpha, 1, 1, 4);
  EXPECT_EQ(alpha[0], 5);
  EXPECT_EQ(alpha[1], 6);
  EXPECT_EQ(alpha[2], 0xEE) << "never past the imported alpha";
}
